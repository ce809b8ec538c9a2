sentrel_test(platform_properties_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StreamPropertiesTest.cpp
  LIBS sentrel_devices)
