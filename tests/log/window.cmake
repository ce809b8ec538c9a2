# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(log_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LogListViewTest.cpp
  LIBS sentrel_window
  GUI)
sentrel_test(calls_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CallsWindowTest.cpp
  LIBS sentrel_window
  GUI)
sentrel_test(export_calls_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportCallsWindowTest.cpp
  LIBS sentrel_window
  GUI)
