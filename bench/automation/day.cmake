# SPDX-License-Identifier: GPL-3.0-or-later
# The simulated day drives the window with the tests' fake devices (tests/support): it is
# built with the tests.
if(TARGET sentrel_testsupport)
  sentrel_bench(bench_simulated_day SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimulatedDayBench.cpp
    LIBS sentrel_window sentrel_testsupport)
endif()
