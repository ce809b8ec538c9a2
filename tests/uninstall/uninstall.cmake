sentrel_test(uninstall_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UninstallTest.cpp
  LIBS sentrel_uninstall GUI)
