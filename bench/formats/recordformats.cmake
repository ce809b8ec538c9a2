# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_record_formats SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordFormatsBench.cpp
  LIBS sentrel_formats sentrel_recording)
