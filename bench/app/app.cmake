# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_app_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp LIBS sentrel_window sentrel_devices)
