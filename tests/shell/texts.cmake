# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(shell_texts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SystemTypeTest.cpp
  LIBS sentrel_shell)
