# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(recording_level_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LevelValueTest.cpp
  LIBS sentrel_recording)
sentrel_test(recording_stepped_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SteppedDetectorTest.cpp
  LIBS sentrel_recording)
