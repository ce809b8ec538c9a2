# SPDX-License-Identifier: GPL-3.0-or-later
# The real dialogs and the real desktop launcher, as far as a test can watch them.
sentrel_test(app_seams_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RealSeamsTest.cpp
  LIBS sentrel_window sentrel_devices
  GUI)
