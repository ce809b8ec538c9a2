# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_wave SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveBench.cpp LIBS sentrel_recording)
sentrel_bench(bench_preroll SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreRollBench.cpp LIBS sentrel_recording)
