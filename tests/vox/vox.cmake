# SPDX-License-Identifier: GPL-3.0-or-later
# The offline gate. The agreement test builds the window and runs the built program.
sentrel_test(vox_agreement_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoxAgreementTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VoxSignal.h ${CMAKE_CURRENT_LIST_DIR}/VoxFiles.h
  LIBS sentrel_window sentrel_vox GUI)
add_dependencies(vox_agreement_test sentrel-vox)
sentrel_test(vox_command_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/VoxCommandTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VoxSignal.h ${CMAKE_CURRENT_LIST_DIR}/VoxFiles.h
  LIBS sentrel_vox sentrel_vox_ffmpeg sentrel_formats)
add_dependencies(vox_command_test sentrel-vox)
# The recorder without a window (sentrel-vox --live) on the rig's sound server.
sentrel_test(vox_live_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveVoxTest.cpp ${CMAKE_CURRENT_LIST_DIR}/VoxFiles.h
  LIBS sentrel_platform
  AUDIO TIMEOUT 300)
add_dependencies(vox_live_test sentrel-vox)
sentrel_test(vox_live_engine_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LiveVoxEngineTest.cpp
  LIBS sentrel_vox)
