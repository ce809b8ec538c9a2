# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(playback_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaybackWindowTest.cpp
  LIBS sentrel_window GUI)
