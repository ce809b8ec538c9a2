sentrel_bench(bench_simulated_day SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimulatedDayBench.cpp
  LIBS sentrel_window sentrel_testsupport)
