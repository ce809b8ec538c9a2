# SPDX-License-Identifier: GPL-3.0-or-later
# The layers hold: every #include of a file under src/ names a header of its own target or of
# a library its target declares, and window code (app/ and the ui/ folders) is included only
# from window code. The manifest of the targets is written at configure time; the check
# (cmake/CheckLayering.cmake) reads it and the sources.
sentrel_layering_manifest(${CMAKE_BINARY_DIR}/layering/manifest.cmake ${PROJECT_SOURCE_DIR}/src)
add_test(NAME layering
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/layering/manifest.cmake
          -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake)
set_tests_properties(layering PROPERTIES TIMEOUT 120)

# The check itself, on small trees that break one rule each (and one that breaks none): each
# case is the tree in cases/common with the changes in its own folder (RunLayeringCase.cmake).
foreach(case clean window_in_engine undeclared_qt_module undeclared_engine private_library
        ui_file_in_engine file_in_no_target)
  set(dir ${CMAKE_CURRENT_LIST_DIR}/cases/${case})
  add_test(NAME layering_check_${case}
    COMMAND ${CMAKE_COMMAND} -DCASE=${dir} -DCOMMON=${CMAKE_CURRENT_LIST_DIR}/cases/common
            -DWORK=${CMAKE_BINARY_DIR}/layering/cases/${case}
            -DCHECK=${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
            -P ${PROJECT_SOURCE_DIR}/cmake/RunLayeringCase.cmake)
  file(READ ${dir}/expected.txt expected)
  string(STRIP "${expected}" expected)
  set_tests_properties(layering_check_${case} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" TIMEOUT 60)
endforeach()
