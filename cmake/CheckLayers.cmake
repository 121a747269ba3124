# Checks the includes of every source under SRC against the layers:
#
#   base < platform < model < format < folder < desk < filework < {access, editor, viewer, setup} < shell
#   base < platform < model < format < publish < filework < {access, editor, viewer, setup} < shell
#
# A folder may include its own headers and those of the folders below it;
# access, editor, viewer and setup do not include one another. Core sources
# (any name but frm*, qt_*, main.cpp) include neither Qt nor window headers.
# A window (frm*) neither includes nor names (FormId::frmX, the class frmX) a
# window of another folder: which window follows which is decided by the
# window flow in shell/, which alone names them all.
#
# The programs in APPS (one folder each: the desktop, tavrin-cli,
# tavrin-serve) use the layers of SRC and never one another: a program's file
# includes headers of src/ and of its own folder only, and nothing of src/
# includes a program's header.
#
# The core (model, format, folder, desk, publish) reports outcomes: it neither
# asks the person at the desk nor ends the program. A core file includes
# neither platform/dialogs.h nor a filework/ header, and its code (comments
# aside) names none of MsgBox, InputBox, EndProgram, FatalFileError. The files
# listed in still_asking are the saves that still do, until they report
# outcomes too.
#
#   cmake -DSRC=<repo>/src [-DAPPS=<repo>/apps] -P cmake/CheckLayers.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<repo>/src -P CheckLayers.cmake")
endif()

set(allowed_base base)
set(allowed_platform base platform)
set(allowed_model base platform model)
set(allowed_format base platform model format)
set(allowed_folder base platform model format folder)
set(allowed_desk base platform model format folder desk)
set(allowed_publish base platform model format publish)
set(core_layers base platform model format folder desk publish)
set(allowed_filework ${core_layers} filework)
set(allowed_access ${core_layers} filework access)
set(allowed_editor ${core_layers} filework editor)
set(allowed_viewer ${core_layers} filework viewer)
set(allowed_setup ${core_layers} filework setup)
set(allowed_shell ${core_layers} filework access editor viewer setup shell)

# The layers that never ask or end, and the files of theirs that still do.
set(silent_layers model format folder desk publish)
set(still_asking folder/file_errors.h folder/file_errors.cpp folder/file_policy.cpp)

set(faults "")
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)

# Every window by name (the name of its header), and its folder.
file(GLOB window_headers RELATIVE ${SRC} ${SRC}/*/frm*.h)
foreach(rel IN LISTS window_headers)
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  get_filename_component(stem "${rel}" NAME_WE)
  set(window_folder_${stem} ${folder})
endforeach()
foreach(rel IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${rel}")
  get_filename_component(name "${rel}" NAME)
  if(NOT DEFINED allowed_${folder})
    list(APPEND faults "${rel}: folder ${folder} is not a layer (add it to cmake/CheckLayers.cmake)")
    continue()
  endif()
  set(window FALSE)
  if(name MATCHES "^(frm|qt_)" OR name STREQUAL "main.cpp")
    set(window TRUE)
  endif()
  if(name MATCHES "^frm")
    file(READ ${SRC}/${rel} text)
    string(REGEX MATCHALL "frm[A-Za-z0-9_]+" named "${text}")
    list(REMOVE_DUPLICATES named)
    foreach(other IN LISTS named)
      if(DEFINED window_folder_${other} AND NOT window_folder_${other} STREQUAL folder)
        list(APPEND faults "${rel}: window names ${other}, a window of ${window_folder_${other}} (report an outcome to the window flow instead)")
      endif()
    endforeach()
  endif()
  if(folder IN_LIST silent_layers AND NOT rel IN_LIST still_asking)
    file(READ ${SRC}/${rel} text)
    string(REGEX REPLACE "//[^\n]*" "" code "${text}")
    string(REGEX MATCHALL "(^|[^A-Za-z0-9_])(MsgBox|InputBox|EndProgram|FatalFileError)[^A-Za-z0-9_]" asks "${code}")
    foreach(ask IN LISTS asks)
      string(REGEX REPLACE "^[^A-Za-z]?([A-Za-z]+).*$" "\\1" ask "${ask}")
      list(APPEND faults "${rel}: the core names ${ask} (report an outcome, the desktop asks or ends)")
    endforeach()
    string(REGEX MATCH "#[ \t]*include[ \t]*[<\"](platform/dialogs\\.h|filework/[^>\"]*)[>\"]" inc "${code}")
    if(inc)
      list(APPEND faults "${rel}: the core includes ${CMAKE_MATCH_1} (report an outcome, the desktop asks or ends)")
    endif()
  endif()
  file(STRINGS ${SRC}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" inc "${line}")
    set(to "")
    if(inc MATCHES "^([a-z_]+)/([^/]+)$")
      set(to ${CMAKE_MATCH_1})
      set(header ${CMAKE_MATCH_2})
      if(NOT IS_DIRECTORY ${SRC}/${to})
        set(to "")
      endif()
    endif()
    if(to)
      if(NOT to IN_LIST allowed_${folder})
        list(APPEND faults "${rel}: includes ${inc} from a layer above or beside ${folder}")
      endif()
      if(NOT window AND header MATCHES "^(frm|qt_)")
        list(APPEND faults "${rel}: core source includes the window header ${inc}")
      endif()
    elseif(NOT window AND inc MATCHES "^Q")
      list(APPEND faults "${rel}: core source includes Qt (${inc})")
    endif()
  endforeach()
endforeach()

if(APPS)
  file(GLOB app_names RELATIVE ${APPS} ${APPS}/*)
  set(apps "")
  foreach(app IN LISTS app_names)
    if(IS_DIRECTORY ${APPS}/${app})
      list(APPEND apps ${app})
    endif()
  endforeach()
  file(GLOB_RECURSE app_files RELATIVE ${APPS} ${APPS}/*.h ${APPS}/*.cpp)
  foreach(rel IN LISTS app_files)
    string(REGEX MATCH "^[^/]+" app "${rel}")
    file(STRINGS ${APPS}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" inc "${line}")
      if(inc MATCHES "^\\.\\./")
        list(APPEND faults "apps/${rel}: includes ${inc} from outside its program's folder")
      elseif(inc MATCHES "^([^/]+)/")
        set(to ${CMAKE_MATCH_1})
        if(to IN_LIST apps AND NOT to STREQUAL app)
          list(APPEND faults "apps/${rel}: includes ${inc}, a file of the program ${to}")
        endif()
      endif()
    endforeach()
  endforeach()
  # Nothing of the layers reaches up into a program.
  foreach(rel IN LISTS files)
    file(STRINGS ${SRC}/${rel} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" inc "${line}")
      if(inc MATCHES "^([^/]+)/" AND CMAKE_MATCH_1 IN_LIST apps)
        list(APPEND faults "${rel}: includes ${inc}, a file of the program ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endforeach()
  list(LENGTH app_files app_count)
  math(EXPR checked_apps "${app_count}")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes against the layers:\n  ${text}")
endif()
list(LENGTH files count)
if(APPS)
  message(STATUS "include layers: ${count} files checked, and ${checked_apps} of the programs")
else()
  message(STATUS "include layers: ${count} files checked")
endif()
