# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DDEST=<folder> -DFILES=<file;file...> -P CopyIfMissing.cmake
# Copies each file into DEST unless a file of that name is already there: a copy that its
# user may have edited is never replaced.
file(MAKE_DIRECTORY ${DEST})
foreach(f IN LISTS FILES)
  get_filename_component(name ${f} NAME)
  if(NOT EXISTS ${DEST}/${name})
    file(COPY ${f} DESTINATION ${DEST})
  endif()
endforeach()
