# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_player
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlayerBench.cpp
  LIBS sentrel_playback)
