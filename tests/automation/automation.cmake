# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(automation_event_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgrammedEventTest.cpp
  LIBS sentrel_automation)
sentrel_test(automation_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/AutomationWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RestoreDefaultsTest.cpp
  LIBS sentrel_window GUI)
sentrel_test(automation_day_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SimulatedDayTest.cpp
  LIBS sentrel_window GUI TIMEOUT 300)
sentrel_test(automation_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordOnStartupEndToEndTest.cpp
  LIBS sentrel_window sentrel_devices
  GUI AUDIO TIMEOUT 180)
sentrel_test(automation_hourly_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HourlyChangeEndToEndTest.cpp
  LIBS sentrel_window sentrel_devices
  GUI AUDIO TIMEOUT 180)
