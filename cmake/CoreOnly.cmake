# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
#
# Fails when a source of a library, or any header it includes however indirectly, includes a
# header of a Qt module other than Qt Core, or one of the program's own from outside the
# library's folders. Run as a script after the library is built:
#   cmake -DCXX=... -DROOT=source-dir -DFOLDERS=a|b/c -DINCLUDES=a|b -DSOURCES=x.cpp|y.cpp \
#     -P CoreOnly.cmake
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" folders "${FOLDERS}")
list(TRANSFORM includes PREPEND -I)
foreach(source IN LISTS sources)
  execute_process(COMMAND ${CXX} -std=c++20 ${includes} -M ${source}
    OUTPUT_VARIABLE headers ERROR_VARIABLE errors RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not list what ${source} includes:\n${errors}")
  endif()
  string(REGEX MATCHALL "/qt6/Qt[A-Za-z]+/" modules "${headers}")
  list(REMOVE_DUPLICATES modules)
  list(REMOVE_ITEM modules "/qt6/QtCore/")
  if(modules)
    string(REGEX REPLACE "/qt6/|/" "" modules "${modules}")
    message(FATAL_ERROR "${source} includes headers of ${modules}: this library is on Qt Core "
      "alone, and what needs more belongs in ostrevi_ui")
  endif()
  string(REGEX MATCHALL "${ROOT}/[^ \t\r\n\\\\]+[.]h" own "${headers}")
  foreach(header IN LISTS own)
    file(RELATIVE_PATH header "${ROOT}" "${header}")
    get_filename_component(folder "${header}" DIRECTORY)
    if(NOT folder IN_LIST folders)
      message(FATAL_ERROR "${source} includes ${header}: this library is ${FOLDERS} alone, and "
        "what it may use of the program's own is there")
    endif()
  endforeach()
endforeach()
