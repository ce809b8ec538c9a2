# SPDX-License-Identifier: GPL-3.0-or-later
# The install rules and the package, run on the finished build (every installed program
# must be built first).
sentrel_test(packaging_install_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallTest.cpp
  LIBS Qt6::Core
  TIMEOUT 400)
target_compile_definitions(packaging_install_test PRIVATE
  SENTREL_CMAKE="${CMAKE_COMMAND}" SENTREL_CPACK="${CMAKE_CPACK_COMMAND}")
add_dependencies(packaging_install_test Sentrel sentrel-vox sentrel_compressed_docs)
if(TARGET sentrel-uninstall)
  add_dependencies(packaging_install_test sentrel-uninstall)
endif()
sentrel_test(packaging_desktop_start_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesktopStartTest.cpp
  LIBS Qt6::Core
  AUDIO
  TIMEOUT 180)
target_compile_definitions(packaging_desktop_start_test PRIVATE SENTREL_CMAKE="${CMAKE_COMMAND}")
add_dependencies(packaging_desktop_start_test Sentrel)
