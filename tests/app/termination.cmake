# SPDX-License-Identifier: GPL-3.0-or-later
# The real program, run as a user runs it, ended by signals in the middle of a recording.
sentrel_test(app_termination_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TerminationTest.cpp
  LIBS sentrel_platform sentrel_shell
  GUI AUDIO TIMEOUT 300)
add_dependencies(app_termination_test Sentrel)
target_compile_definitions(app_termination_test PRIVATE SENTREL_PROGRAM="$<TARGET_FILE:Sentrel>")
