sentrel_test(recording_window_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingWindowTest.cpp
  LIBS sentrel_window
  GUI)
sentrel_test(recording_names_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RecordingNamesTest.cpp
  LIBS sentrel_recording)
