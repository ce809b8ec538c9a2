# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_recorder_cpu SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecorderCpuBench.cpp LIBS sentrel_window sentrel_devices)
target_compile_definitions(bench_recorder_cpu PRIVATE SENTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# Long recording on a loaded machine; run by hand: bench_recording_soak [minutes] [busy loops]
sentrel_bench(bench_recording_soak SOURCES ${CMAKE_CURRENT_LIST_DIR}/SoakBench.cpp LIBS sentrel_window sentrel_devices)
target_compile_definitions(bench_recording_soak PRIVATE SENTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
