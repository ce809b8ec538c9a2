# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_bench(bench_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvertBench.cpp LIBS Qt6::Core)
add_dependencies(bench_convert Sentrel)
target_compile_definitions(bench_convert PRIVATE SENTREL_PROGRAM="$<TARGET_FILE:Sentrel>")
