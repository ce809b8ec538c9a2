# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(displaymodels_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DisplayModelsTest.cpp
  LIBS sentrel_displaymodels)
