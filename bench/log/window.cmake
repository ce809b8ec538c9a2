# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_log_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogWindowBench.cpp LIBS sentrel_window)
