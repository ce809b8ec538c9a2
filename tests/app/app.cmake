# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(app_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormStartupTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FormLayoutTest.cpp
  LIBS sentrel_window GUI)
sentrel_test(app_startfocus_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartFocusTest.cpp ${CMAKE_CURRENT_LIST_DIR}/KeyboardTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ColourSchemeTest.cpp
  LIBS sentrel_window GUI)
sentrel_test(app_heartbeat_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeartbeatTest.cpp
  LIBS sentrel_window GUI)
# The built program as a separate process: it must be built before these run.
sentrel_test(app_program_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgramTest.cpp
  LIBS Qt6::Core)
add_dependencies(app_program_test Sentrel)
