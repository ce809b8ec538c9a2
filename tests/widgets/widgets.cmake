# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(widgets_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LEDDigitTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SliderTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/DisplaysTest.cpp ${CMAKE_CURRENT_LIST_DIR}/PartialRepaintTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/RenderImage.h
  LIBS sentrel_widgets GUI)
