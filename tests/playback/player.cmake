# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(playback_player_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WavePlayerTest.cpp
  LIBS sentrel_playback)
