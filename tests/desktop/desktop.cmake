# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(desktop_engine_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VersionCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DesktopSettingsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/HelpPageTest.cpp
  LIBS sentrel_desktop)
sentrel_test(desktop_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopCommandsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RealLauncherTest.cpp
  LIBS sentrel_window sentrel_devices GUI)
sentrel_test(desktop_update_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UpdateCheckTest.cpp ${CMAKE_CURRENT_LIST_DIR}/LocalHttpServer.h
  LIBS sentrel_window sentrel_devices Qt6::Network GUI)
