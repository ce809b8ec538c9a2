# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_displays SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplaysBench.cpp
  LIBS sentrel_widgets sentrel_recording benchmark::benchmark)
