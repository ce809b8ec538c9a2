# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(playback_transport_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TransportTest.cpp
  LIBS sentrel_playback)
