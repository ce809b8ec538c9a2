# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(recording_naming_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingNameOptionsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RetentionTest.cpp
  LIBS sentrel_recording)
