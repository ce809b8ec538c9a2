# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(formats_conversion_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConversionTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FormatByTextTest.cpp
  LIBS sentrel_formats
  TIMEOUT 600)
sentrel_test(formats_convert_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvertWindowTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BadSources.h
  LIBS sentrel_window
  GUI TIMEOUT 300)
sentrel_test(formats_convert_command_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ConvertCommandTest.cpp ${CMAKE_CURRENT_LIST_DIR}/BadSources.h
  LIBS sentrel_formats
  TIMEOUT 300)
add_dependencies(formats_convert_command_test Sentrel)
target_compile_definitions(formats_convert_command_test PRIVATE SENTREL_PROGRAM="$<TARGET_FILE:Sentrel>")
