# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(formats_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NewFileCommandTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CompressedRecordingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PreRollFormatsTest.cpp
  LIBS sentrel_window
  GUI TIMEOUT 300)
