# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(platform_properties_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StreamPropertiesTest.cpp
  LIBS sentrel_devices)
sentrel_test(platform_disk_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiskSpaceTest.cpp
  LIBS sentrel_platform)
