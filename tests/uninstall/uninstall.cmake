# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(uninstall_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UninstallTest.cpp
  LIBS sentrel_uninstall GUI)
# The program itself is run by the command-line tests.
add_dependencies(uninstall_test sentrel-uninstall)
