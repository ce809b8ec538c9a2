# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_call_export SOURCES ${CMAKE_CURRENT_LIST_DIR}/CallExportBench.cpp
  LIBS sentrel_log benchmark::benchmark benchmark::benchmark_main)
