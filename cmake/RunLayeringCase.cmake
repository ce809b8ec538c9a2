# SPDX-License-Identifier: GPL-3.0-or-later
# One case of the layering check's own tests: the small tree in tests/layering/cases/common
# with the case's changes over it, checked by cmake/CheckLayering.cmake.
#   cmake -DCASE=<cases/name> -DCOMMON=<cases/common> -DWORK=<scratch folder>
#         -DCHECK=<CheckLayering.cmake> -P RunLayeringCase.cmake
# A case folder holds expected.txt (what the check must say), and may hold files under
# src/ or qt/ that replace or add to the common tree's, and manifest-changes.cmake, read
# after the common manifest (its set() calls replace the common values).
foreach(v CASE COMMON WORK CHECK)
  if(NOT ${v})
    message(FATAL_ERROR "RunLayeringCase.cmake: ${v} not given")
  endif()
  get_filename_component(${v} ${${v}} ABSOLUTE)
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${COMMON}/src ${COMMON}/qt DESTINATION ${WORK})
# Copied file by file: file(COPY) would pass over a file whose time stamp matches the
# common one's.
file(GLOB_RECURSE changed RELATIVE ${CASE} ${CASE}/src/* ${CASE}/qt/*)
foreach(f ${changed})
  get_filename_component(folder ${WORK}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${CASE}/${f} ${WORK}/${f})
endforeach()
file(READ ${COMMON}/manifest.cmake manifest)
if(EXISTS ${CASE}/manifest-changes.cmake)
  file(READ ${CASE}/manifest-changes.cmake changes)
  string(APPEND manifest "\n${changes}")
endif()
file(WRITE ${WORK}/manifest.cmake "${manifest}")
execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK}/manifest.cmake -DSOURCE_ROOT=${WORK}/src
                        -DQT_INCLUDE_ROOT=${WORK}/qt -P ${CHECK})
