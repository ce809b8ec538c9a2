# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_log_scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogScaleBench.cpp LIBS sentrel_window)
