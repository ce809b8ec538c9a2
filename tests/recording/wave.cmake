# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(recording_wave_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WaveTestUtil.h
    ${CMAKE_CURRENT_LIST_DIR}/WaveUnitsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveReaderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WaveCorpusTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/WaveReaderEntry.cpp
  LIBS sentrel_recording
  TIMEOUT 600)
target_include_directories(recording_wave_test PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
target_compile_definitions(recording_wave_test PRIVATE
  SENTREL_WAVE_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/corpus/wave_reader")
