# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(shell_store_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/SettingsStoreTest.cpp ${CMAKE_CURRENT_LIST_DIR}/NumberTextTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StoredSettingsTest.cpp
  LIBS sentrel_shell)
