# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_wavein
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveInBench.cpp
  LIBS sentrel_recording benchmark::benchmark benchmark::benchmark_main)
