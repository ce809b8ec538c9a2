# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(log_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogEndToEndTest.cpp
  LIBS sentrel_window sentrel_devices
  GUI AUDIO TIMEOUT 180)
