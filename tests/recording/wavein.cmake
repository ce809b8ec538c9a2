# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(recording_wavein_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveInTest.cpp
  LIBS sentrel_recording)
sentrel_test(recording_wavein_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WaveInAudioTest.cpp
  LIBS sentrel_recording sentrel_devices
  AUDIO)
