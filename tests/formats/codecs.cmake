# SPDX-License-Identifier: GPL-3.0-or-later
sentrel_test(formats_texts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FormatTextsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CodecManagerTest.cpp
  LIBS sentrel_formats)
sentrel_test(formats_codec_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RoundTripTest.cpp ${CMAKE_CURRENT_LIST_DIR}/DecoderTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExternalReaderTest.cpp
  LIBS sentrel_formats
  TIMEOUT 300)
