# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(prefix_tables_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrefixTablesTest.cpp
  LIBS sentrel_prefix)
sentrel_test(prefix_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PrefixWindowTest.cpp
  LIBS sentrel_window GUI)
target_compile_definitions(prefix_window_test PRIVATE SENTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
