# SPDX-License-Identifier: GPL-3.0-or-later
# The real window on the private sound server's output.
sentrel_test(playback_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlaybackAudioTest.cpp
  LIBS sentrel_window sentrel_devices GUI AUDIO)
