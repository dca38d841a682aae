# SPDX-FileCopyrightText: 2026 The Ostrevi developers
# SPDX-License-Identifier: MIT
#
# Fails when a source of a library, or any header it includes however indirectly, includes a
# header of a Qt module other than Qt Core, or one of the program's own from outside the
# folders the library's sources are in. Run as a script after the library is built:
#   cmake -DCXX=... -DROOT=source-dir -DINCLUDES=a|b -DSOURCES=x.cpp|y.cpp -P CoreOnly.cmake
cmake_policy(VERSION 3.25)
string(REPLACE "|" ";" includes "${INCLUDES}")
string(REPLACE "|" ";" sources "${SOURCES}")
list(TRANSFORM includes PREPEND -I)

# The library's folders: those of its own sources, not of what the build generates for it.
function(within_root path result)
  string(FIND "${path}" "${ROOT}/" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH relative "${ROOT}" "${path}")
    set(${result} "${relative}" PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()
set(folders)
foreach(source IN LISTS sources)
  within_root("${source}" relative)
  if(relative)
    get_filename_component(folder "${relative}" DIRECTORY)
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
string(REPLACE ";" ", " folder_names "${folders}")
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
  string(REGEX MATCHALL "[^ \t\r\n\\\\]+[.]h" included "${headers}")
  foreach(header IN LISTS included)
    within_root("${header}" relative)
    get_filename_component(folder "${relative}" DIRECTORY)
    if(relative AND NOT folder IN_LIST folders)
      message(FATAL_ERROR "${source} includes ${relative}: this library is ${folder_names} "
        "alone, and what it may use of the program's own is there")
    endif()
  endforeach()
endforeach()
