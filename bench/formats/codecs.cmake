# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_codecs SOURCES ${CMAKE_CURRENT_LIST_DIR}/CodecsBench.cpp
  LIBS sentrel_formats)
