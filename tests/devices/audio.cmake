# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(devices_audio_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CaptureDeviceTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PlaybackDeviceTest.cpp
  LIBS sentrel_devices
  AUDIO)
# Without a sound server: each test of this program points PULSE_SERVER at a missing socket
# before it connects to the sound server.
sentrel_test(devices_noserver_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NoServerTest.cpp
  LIBS sentrel_devices)
