# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(recording_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PreRollWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SoundClockWindowTest.cpp
  LIBS sentrel_window
  GUI)
sentrel_test(recording_names_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingNamesTest.cpp
  LIBS sentrel_recording)
sentrel_test(recording_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingEndToEndTest.cpp
  LIBS sentrel_window sentrel_devices
  GUI AUDIO TIMEOUT 180)
sentrel_test(recording_fulldisk_e2e_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FullDiskEndToEndTest.cpp
  LIBS sentrel_window sentrel_devices
  GUI AUDIO TIMEOUT 180)
