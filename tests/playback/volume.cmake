# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(volume_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VolumeControlTest.cpp
  LIBS sentrel_window GUI)
sentrel_test(volume_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VolumeAudioTest.cpp
  LIBS sentrel_window sentrel_devices GUI AUDIO)
target_compile_definitions(volume_audio_test PRIVATE SENTREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
