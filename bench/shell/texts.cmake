# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_texts SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextsBench.cpp
  LIBS sentrel_shell benchmark::benchmark benchmark::benchmark_main)
