# layout.cmake -- the folder graph of the sources: which folder includes which, checked
#
#   cmake -P cmake/layout.cmake                      prints the graph
#   cmake -DCHECK=ON [-DLINKS=FILE] -P cmake/layout.cmake
#                                                    prints it and fails on a wrong edge
#
# A node is a folder of production code (lib/, tools/, python/); an edge A -> B says that
# a file in A includes a file in B ("..." includes, resolved as the build resolves them).
# Libraries sit in lib/ (the player's subsystems in lib/player/), programs in
# tools/<program>/, and the Python package's binding in python/ counts as a program.
# The rules:
#   - a library never includes from a program's folder;
#   - a program never includes from another program's folder;
#   - no folder reaches itself again through its edges (no two folders include each other);
#   - with LINKS (written by the configure step, <build>/layout_links.txt), a library's
#     target never links a target built from a program's folder.
cmake_minimum_required(VERSION 3.20)

get_filename_component(ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Where "x/y.h" is looked for after the including file's own folder: the include roots of
# the targets: lib/ for the libraries, lib/player/ for the player's subsystems.
set(INCLUDE_ROOTS lib lib/player)

# The folders of the programs; every other folder of production code is a library's.
function(is_program folder out)
  if(folder MATCHES "^(tools|python)(/|$)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE SOURCES RELATIVE "${ROOT}"
  "${ROOT}/lib/*.cpp" "${ROOT}/lib/*.h" "${ROOT}/tools/*.cpp" "${ROOT}/tools/*.h"
  "${ROOT}/python/*.cpp" "${ROOT}/python/*.h")
list(SORT SOURCES)

set(FAULTS "")
set(NODES "")
foreach(source IN LISTS SOURCES)
  get_filename_component(from "${source}" DIRECTORY)
  list(APPEND NODES "${from}")
  file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    set(found "")
    foreach(base IN ITEMS "${from}" ${INCLUDE_ROOTS})
      if(NOT found AND EXISTS "${ROOT}/${base}/${name}" AND NOT IS_DIRECTORY "${ROOT}/${base}/${name}")
        file(RELATIVE_PATH found "${ROOT}" "${ROOT}/${base}/${name}")
      endif()
    endforeach()
    if(NOT found)
      list(APPEND FAULTS "${source}: \"${name}\" is no file of the tree")
      continue()
    endif()
    get_filename_component(to "${found}" DIRECTORY)
    if(NOT to STREQUAL from)
      string(MAKE_C_IDENTIFIER "${from}" key)
      list(APPEND EDGES_${key} "${to}")
      list(APPEND WHY_${key}_${to} "${source}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES NODES)

# The graph, one line a folder: its kind and the folders it includes.
foreach(node IN LISTS NODES)
  string(MAKE_C_IDENTIFIER "${node}" key)
  if(DEFINED EDGES_${key})
    list(REMOVE_DUPLICATES EDGES_${key})
    list(SORT EDGES_${key})
  endif()
  is_program("${node}" program)
  if(program)
    set(kind "program")
  else()
    set(kind "library")
  endif()
  string(REPLACE ";" " " targets "${EDGES_${key}}")
  message("${kind}  ${node} -> ${targets}")
  # A program that includes from another program's folder.
  if(program)
    string(REGEX MATCH "^(tools|python)/[^/]+" own "${node}")
    foreach(to IN LISTS EDGES_${key})
      string(REGEX MATCH "^(tools|python)/[^/]+" other "${to}")
      if(other AND NOT other STREQUAL own)
        list(GET WHY_${key}_${to} 0 file)
        list(APPEND FAULTS "program ${node} includes from another program's folder ${to} (${file})")
      endif()
    endforeach()
  endif()
  # A library that includes from a program's folder.
  if(NOT program)
    foreach(to IN LISTS EDGES_${key})
      is_program("${to}" upward)
      if(upward)
        string(MAKE_C_IDENTIFIER "${node}" k)
        list(GET WHY_${k}_${to} 0 file)
        list(APPEND FAULTS "library ${node} includes from the program folder ${to} (${file})")
      endif()
    endforeach()
  endif()
endforeach()

# Circles: a folder that reaches itself again.  The reach of each folder, by walking its
# edges until nothing new turns up (the graph has a few dozen folders).
foreach(node IN LISTS NODES)
  string(MAKE_C_IDENTIFIER "${node}" key)
  set(reach ${EDGES_${key}})
  set(todo ${EDGES_${key}})
  while(todo)
    list(POP_FRONT todo next)
    string(MAKE_C_IDENTIFIER "${next}" nk)
    foreach(to IN LISTS EDGES_${nk})
      if(NOT to IN_LIST reach)
        list(APPEND reach "${to}")
        list(APPEND todo "${to}")
      endif()
    endforeach()
  endwhile()
  if(node IN_LIST reach)
    list(APPEND FAULTS "${node} reaches itself again through its includes (a circle)")
  endif()
endforeach()

# Link lines: "target|folder,folder|linked,linked" per target, from the configure step.
if(LINKS)
  file(STRINGS "${LINKS}" records)
  foreach(record IN LISTS records)
    string(REPLACE "|" ";" fields "${record}")
    list(GET fields 0 target)
    list(GET fields 1 folders)
    string(REPLACE "," ";" folders "${folders}")
    set(program_${target} FALSE)
    foreach(folder IN LISTS folders)
      is_program("${folder}" program)
      if(program)
        set(program_${target} TRUE)
      endif()
    endforeach()
  endforeach()
  foreach(record IN LISTS records)
    string(REPLACE "|" ";" fields "${record}")
    list(GET fields 0 target)
    list(LENGTH fields n)
    if(program_${target} OR n LESS 3)
      continue()
    endif()
    list(GET fields 2 linked)
    string(REPLACE "," ";" linked "${linked}")
    foreach(to IN LISTS linked)
      if(program_${to})
        list(APPEND FAULTS "library target ${target} links ${to}, a program's target")
      endif()
    endforeach()
  endforeach()
endif()

if(CHECK)
  if(FAULTS)
    foreach(fault IN LISTS FAULTS)
      message("fault: ${fault}")
    endforeach()
    message(FATAL_ERROR "the layout has faults (above)")
  endif()
  message("layout: no upward edge, no edge between programs, no circle")
endif()
