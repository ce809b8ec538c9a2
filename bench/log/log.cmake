# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_log SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogBench.cpp
  LIBS sentrel_log benchmark::benchmark benchmark::benchmark_main)
