# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(shell_commandline_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandLineTest.cpp ${CMAKE_CURRENT_LIST_DIR}/RecordingsFolderTest.cpp
  LIBS sentrel_shell)
