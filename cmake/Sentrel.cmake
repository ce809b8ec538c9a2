# SPDX-License-Identifier: GPL-3.0-or-later
# Build helpers shared by every folder.
#
# Layers, bottom to top (a target links only targets below it):
#   sentrel_platform        the device, clock, dialog and launcher interfaces (Qt Core only)
#   sentrel_displaymodels   what the displays show, without painting (Qt Core only)
#   sentrel_<folder>        a subsystem's engines: the .cpp files directly in src/<folder>
#   sentrel_widgets         the painted displays (the one bottom target with Qt Widgets)
#   sentrel_window          TForm1 (src/app) and every subsystem's ui/ files
#   sentrel_devices         the real sound devices and desktop launcher (libpulse,
#                           Qt Network); linked only by programs, audio tests and benchmarks
#   programs                Sentrel, tests, benchmarks
# tests/layering checks that every #include respects the targets' declared libraries.

# sentrel_engine(<folder> [SOURCES <files...>] [LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# The folder's engine library. Without SOURCES it is built from the .cpp and .h files
# directly in the folder (not its ui/ subfolder). LIBS are the targets its headers need
# (linked PUBLIC); PRIVATE_LIBS are needed by its .cpp files only (an outside library
# such as FFmpeg that no header of the folder shows).
function(sentrel_engine folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  add_library(sentrel_${folder} STATIC ${srcs})
  target_include_directories(sentrel_${folder} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(sentrel_${folder} PUBLIC Qt6::Core ${ARG_LIBS})
  if(ARG_PRIVATE_LIBS)
    target_link_libraries(sentrel_${folder} PRIVATE ${ARG_PRIVATE_LIBS})
  endif()
endfunction()

# sentrel_window_sources(<files...> [LIBS <libs...>])
# Adds a subsystem's window files (its ui/ folder, named relative to the calling folder) to
# the window library, and links the folder's engine library (when the folder has one) and
# LIBS into it. Call it from src/<folder>/CMakeLists.txt.
function(sentrel_window_sources)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  target_sources(sentrel_window PRIVATE ${ARG_UNPARSED_ARGUMENTS})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(TARGET sentrel_${folder})
    target_link_libraries(sentrel_window PUBLIC sentrel_${folder})
  endif()
  if(ARG_LIBS)
    target_link_libraries(sentrel_window PUBLIC ${ARG_LIBS})
  endif()
endfunction()

# sentrel_test(<name> SOURCES <files...> LIBS <libs...> [AUDIO] [GUI] [TIMEOUT <s>])
# One GoogleTest executable; each test case becomes its own ctest test.
#  GUI:   a QApplication on Qt's offscreen platform (without GUI: a QCoreApplication, and
#         no window code is linked).
#  AUDIO: needs the private PulseAudio server of the `pulse` fixture (tests/rig); such tests
#         run one at a time because they share the microphone.
function(sentrel_test name)
  cmake_parse_arguments(ARG "AUDIO;GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock sentrel_testsupport)
  # The tests' own files are optimised for debugging: the code under test comes from the
  # libraries, optimised as the program is, and the long test bodies (one function per test
  # after gtest's macros) compile in about 60 % of the time they take at -O2.
  target_compile_options(${name} PRIVATE "$<$<CONFIG:Release,RelWithDebInfo>:-Og>")
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE sentrel_testmain_gui Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE sentrel_testmain)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;SENTREL_SOURCE_DIR=${PROJECT_SOURCE_DIR};SENTREL_BINARY_DIR=${CMAKE_BINARY_DIR}")
  # The machine's own time zone, named: with TZ unset the C library looks at /etc/localtime
  # again at every conversion to local time, which the stepped window tests do millions of
  # times (a quarter of a day-long test's time). A zone set when the build was configured is
  # kept.
  set(zone "$ENV{TZ}")
  if(zone STREQUAL "")
    set(zone ":/etc/localtime")
  endif()
  list(APPEND env "TZ=${zone}")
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

# sentrel_layering_manifest(<out> <source root>): writes, for every target defined under the
# source root, its files (relative to the root) and the libraries its files may include: the
# target itself, what it links, and what those pass on to their users (PUBLIC and INTERFACE
# links; a PRIVATE link of a static library is passed on for linking only, not for includes).
# cmake/CheckLayering.cmake reads it (the test `layering`, tests/layering).
function(sentrel_layering_manifest out root)
  set(dirs ${root})
  set(targets)
  while(dirs)
    list(POP_FRONT dirs d)
    get_property(t DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(sub DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND targets ${t})
    list(APPEND dirs ${sub})
  endwhile()

  get_target_property(qt_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(qt_root)
  foreach(d ${qt_dirs})
    if(d MATCHES "^(.*)/QtCore$")
      set(qt_root ${CMAKE_MATCH_1})
    endif()
  endforeach()

  set(text "# Written by sentrel_layering_manifest() at configure time.\n")
  string(APPEND text "if(NOT DEFINED SOURCE_ROOT)\n  set(SOURCE_ROOT \"${root}\")\nendif()\n")
  string(APPEND text "if(NOT DEFINED QT_INCLUDE_ROOT)\n  set(QT_INCLUDE_ROOT \"${qt_root}\")\nendif()\n")
  set(listed)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    list(APPEND listed ${t})
    get_target_property(srcs ${t} SOURCES)
    get_target_property(tdir ${t} SOURCE_DIR)
    set(files)
    foreach(s ${srcs})
      if(s MATCHES "\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${s})
        set(s ${tdir}/${s})
      endif()
      cmake_path(NORMAL_PATH s)
      cmake_path(IS_PREFIX root ${s} NORMALIZE inside)
      if(inside)
        cmake_path(RELATIVE_PATH s BASE_DIRECTORY ${root})
        list(APPEND files ${s})
      endif()
    endforeach()

    # What the target's files may include.
    set(allowed ${t})
    get_target_property(queue ${t} LINK_LIBRARIES)
    if(NOT queue)
      set(queue)
    endif()
    while(queue)
      list(POP_FRONT queue lib)
      if(lib MATCHES "\\$<" OR NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(real ${lib} ALIASED_TARGET)
      if(real)
        set(lib ${real})
      endif()
      if(lib IN_LIST allowed)
        continue()
      endif()
      list(APPEND allowed ${lib})
      get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
      if(passed)
        list(APPEND queue ${passed})
      endif()
    endwhile()

    string(APPEND text "set(TARGET_${t}_TYPE ${type})\n")
    string(APPEND text "set(TARGET_${t}_SOURCES \"${files}\")\n")
    string(APPEND text "set(TARGET_${t}_ALLOWED \"${allowed}\")\n")
  endforeach()
  string(APPEND text "set(TARGETS \"${listed}\")\n")
  file(WRITE ${out} "${text}")
endfunction()
