# SPDX-License-Identifier: GPL-3.0-or-later
# sentrel-vox against sox on an hour of traffic; runs the built program.
sentrel_bench(bench_vox SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoxBench.cpp LIBS sentrel_formats)
target_compile_definitions(bench_vox PRIVATE SENTREL_VOX="$<TARGET_FILE:sentrel-vox>")
add_dependencies(bench_vox sentrel-vox)
