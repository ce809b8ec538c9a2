# SPDX-License-Identifier: GPL-3.0-or-later
# sentrel-vox against sox on an hour of traffic; runs the built program.
sentrel_bench(bench_vox SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoxBench.cpp LIBS sentrel_formats)
target_compile_definitions(bench_vox PRIVATE SENTREL_VOX="$<TARGET_FILE:sentrel-vox>")
add_dependencies(bench_vox sentrel-vox)
# sentrel-vox --live beside sox and parec on a private sound server; runs the built program.
sentrel_bench(bench_live_vox SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveVoxCpuBench.cpp LIBS Qt6::Core)
target_compile_definitions(bench_live_vox PRIVATE SENTREL_VOX="$<TARGET_FILE:sentrel-vox>"
  SENTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_live_vox sentrel-vox)
