# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(shell_settings_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileNamesWindowTest.cpp
  LIBS sentrel_window GUI)
