sentrel_test(app_form_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormStartupTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FormLayoutTest.cpp
  LIBS sentrel_window GUI)
