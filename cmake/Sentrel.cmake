# Build helpers shared by every folder.
#
# Layout rule: each folder of src/ is one static library `sentrel_<folder>` built from the
# .cpp files directly in it (its engines: no Qt Widgets). The window code of a subsystem
# (the TForm1 handlers of that subsystem and its small windows) lives in the folder's
# `ui/` subfolder and is compiled into the window library `sentrel_window` (src/app).

# sentrel_engine(<folder> LIBS <libs...>): the folder's engine library.
function(sentrel_engine folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(sentrel_${folder} STATIC ${srcs})
  target_include_directories(sentrel_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(sentrel_${folder} PUBLIC Qt6::Core ${ARG_LIBS})
endfunction()

# sentrel_test(<name> SOURCES <files...> LIBS <libs...> [AUDIO] [GUI] [TIMEOUT <s>])
# One GoogleTest executable; each test case becomes its own ctest test.
#  GUI:   runs on Qt's offscreen platform.
#  AUDIO: needs the private PulseAudio server of the `pulse` fixture (tests/rig); such tests
#         run one at a time because they share the microphone.
function(sentrel_test name)
  cmake_parse_arguments(ARG "AUDIO;GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock sentrel_testsupport)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;SENTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};SENTREL_BINARY_DIR=${CMAKE_BINARY_DIR}")
  set(props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_AUDIO)
    list(APPEND env "PULSE_SERVER=unix:${CMAKE_BINARY_DIR}/pulse/native" "SENTREL_AUDIO_RIG=${CMAKE_BINARY_DIR}/pulse")
    # Audio tests share the microphone, and they measure real time: run them with nothing
    # else beside them so a busy machine cannot starve the sound server.
    list(APPEND props FIXTURES_REQUIRED pulse RESOURCE_LOCK pulse RUN_SERIAL TRUE)
  endif()
  # The variables go on the command line through `cmake -E env`: a list-valued ENVIRONMENT
  # property loses all but its first entry on its way through gtest_discover_tests.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 30
    PROPERTIES ${props})
endfunction()
