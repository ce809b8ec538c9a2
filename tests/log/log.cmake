# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(log_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ActivityLogTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LogReadingTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LogTextTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LogCallsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/LogLinesTest.cpp
  LIBS sentrel_log)
sentrel_test(call_export_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CallExportTest.cpp
  LIBS sentrel_log sentrel_recording)
add_dependencies(call_export_test sentrel-vox)
