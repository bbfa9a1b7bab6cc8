# SPDX-FileCopyrightText: The Video Records authors
# SPDX-License-Identifier: MIT
# Each room of the code uses only the rooms below it, by its includes and by the libraries its
# targets link (as the configure recorded them in LINKS). From the ground up:
# - the record (storage/record/) and the POSIX calls (posix/) use nothing else;
# - the rules (storage/rules/) use the record, and do no file I/O, as the record does none;
# - the record file (storage/file/) uses the rules, the record and the POSIX calls;
# - the file manager (storage/, its own files) uses the record file and what it uses;
# - what the programs with windows share (session/: their start, a window's voice) uses nothing
#   but Qt;
# - the windows' layer (vcl/) uses the record, the rules and that start;
# - the windows (ui/) the layer and the file manager, never Qt itself;
# - the companion (cli/) the record file and what it uses;
# - the catalogue (catalogue/) those, the start and the companion's formats.
# Only the start, the layer and the catalogue use Qt. No room includes a file outside the rooms
# (tests/, bench/). Every include or link that points another way is named, with its file or
# target.
#
# Usage: cmake -DSOURCE_DIR=<the source folder> -DLINKS=<room_links.cmake> -P rooms_test.cmake
cmake_minimum_required(VERSION 3.25)

set(rooms record posix rules record_file storage session vcl ui cli catalogue)
set(uses_record record)
set(uses_posix posix)
set(uses_rules record rules)
set(uses_record_file record posix rules record_file)
set(uses_storage record posix rules record_file storage)
set(uses_session session)
set(uses_vcl record rules session vcl)
set(uses_ui record posix rules record_file storage vcl ui)
set(uses_cli record posix rules record_file cli)
set(uses_catalogue record posix rules record_file session cli catalogue)
set(qt_rooms session vcl catalogue)
set(no_io_rooms record rules)
set(name_of_record "the record (storage/record/)")
set(name_of_posix "the POSIX calls (posix/)")
set(name_of_rules "the rules (storage/rules/)")
set(name_of_record_file "the record file (storage/file/)")
set(name_of_storage "the file manager (storage/)")
set(name_of_session "what the programs with windows share (session/)")
set(name_of_vcl "the windows' layer (vcl/)")
set(name_of_ui "the windows (ui/)")
set(name_of_cli "the companion (cli/)")
set(name_of_catalogue "the catalogue (catalogue/)")
# Headers that read or write files, streams or descriptors: not the rules' business.
set(file_io_headers "^(fcntl\\.h|unistd\\.h|sys/.*|stdio\\.h|cstdio|fstream|filesystem|dirent\\.h|ext/.*)$")
set(qt_headers "^(Q[A-Za-z0-9_]*(/.*)?|q[a-z0-9_]*\\.h)$")

# The room a file of the source folder belongs to, or "" for one outside the rooms.
function(room_of path result)
  if(path MATCHES "^storage/record/")
    set(${result} record PARENT_SCOPE)
  elseif(path MATCHES "^storage/rules/")
    set(${result} rules PARENT_SCOPE)
  elseif(path MATCHES "^storage/file/")
    set(${result} record_file PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST rooms)
    set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()

set(faults 0)
macro(fault text)
  message(NOTICE "${text}")
  math(EXPR faults "${faults} + 1")
endmacro()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/posix/* ${SOURCE_DIR}/storage/* ${SOURCE_DIR}/session/* ${SOURCE_DIR}/vcl/* ${SOURCE_DIR}/ui/*
  ${SOURCE_DIR}/cli/* ${SOURCE_DIR}/catalogue/*)
list(FILTER sources INCLUDE REGEX "\\.(h|hpp|cpp|cc)$")
list(LENGTH sources files)
if(files EQUAL 0)
  message(FATAL_ERROR "no sources under ${SOURCE_DIR}")
endif()
foreach(source IN LISTS sources)
  room_of(${source} room)
  get_filename_component(folder ${SOURCE_DIR}/${source} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(header ${CMAKE_MATCH_2})
    if(CMAKE_MATCH_1 STREQUAL "<")
      set(written "#include <${header}>")
    else()
      set(written "#include \"${header}\"")
    endif()
    # A quoted name is looked for beside the file first, then in the source folder, as the
    # compiler does; a name found in neither is a system's or a library's.
    set(target_room "")
    set(found "")
    if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS ${folder}/${header})
      set(found ${folder}/${header})
    elseif(EXISTS ${SOURCE_DIR}/${header})
      set(found ${SOURCE_DIR}/${header})
    endif()
    if(found)
      file(RELATIVE_PATH found ${SOURCE_DIR} ${found})
      room_of(${found} target_room)
    endif()
    if(target_room)
      if(NOT target_room IN_LIST uses_${room})
        fault("${source}: ${written}: ${name_of_${room}} may not use ${name_of_${target_room}}")
      endif()
    elseif(found)
      # The tests, the benchmarks and the rest stand on the code, never under it.
      fault("${source}: ${written}: ${name_of_${room}} may not use ${found}, outside the rooms")
    else()
      if(header MATCHES "${qt_headers}" AND NOT room IN_LIST qt_rooms)
        fault("${source}: ${written}: ${name_of_${room}} may not use Qt")
      elseif(room IN_LIST no_io_rooms AND header MATCHES "${file_io_headers}")
        fault("${source}: ${written}: ${name_of_${room}} does no file I/O")
      endif()
    endif()
  endforeach()
endforeach()

# The libraries' links, as the configure left them.
include(${LINKS})
foreach(target IN LISTS room_targets)
  set(room ${room_of_target_${target}})
  foreach(linked IN LISTS links_of_${target})
    # A link only for the final program still points at what it names.
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" linked "${linked}")
    if(linked IN_LIST room_targets)
      set(linked_room ${room_of_target_${linked}})
      if(NOT linked_room IN_LIST uses_${room})
        fault("target ${target}: links ${linked}: ${name_of_${room}} may not use ${name_of_${linked_room}}")
      endif()
    elseif(linked MATCHES "^Qt6?::" AND NOT room IN_LIST qt_rooms)
      fault("target ${target}: links ${linked}: ${name_of_${room}} may not use Qt")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) or link(s) point the wrong way")
endif()
list(LENGTH room_targets targets)
message("${files} sources and ${targets} targets: every include and link points one way")
