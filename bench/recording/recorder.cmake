sentrel_bench(bench_recorder_cpu SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecorderCpuBench.cpp LIBS sentrel_window sentrel_devices)
target_compile_definitions(bench_recorder_cpu PRIVATE SENTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
