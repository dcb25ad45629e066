# wire.cmake -- the link's facts of wire.h as a table for the scripts in other languages
#
#   wire_table(LANGUAGE OUT_VARIABLE)   LANGUAGE: lua or js
#
# Reads every `constexpr int NAME = VALUE;` and the request word out of wire.h and writes
# them as one table named WIRE: a Lua `local WIRE = {...}` or a JavaScript `const WIRE =
# {...};`.  wire.h is the only place the values are written.
set(WIRE_HEADER "${CMAKE_CURRENT_LIST_DIR}/wire.h")

function(wire_table language out)
  file(STRINGS "${WIRE_HEADER}" lines REGEX "^constexpr (int|char) [A-Z_]+(\\[\\])? = ")
  set(entries "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^constexpr int ([A-Z_]+) = ([0-9a-fA-Fx]+);$")
      list(APPEND entries "${CMAKE_MATCH_1} = ${CMAKE_MATCH_2}")
    elseif(line MATCHES "^constexpr char ([A-Z_]+)\\[\\] = (\"[a-z ]+\");$")
      list(APPEND entries "${CMAKE_MATCH_1} = ${CMAKE_MATCH_2}")
    else()
      message(FATAL_ERROR "wire.h: a line that wire.cmake cannot read: ${line}")
    endif()
  endforeach()
  if(language STREQUAL "lua")
    list(JOIN entries ",\n    " body)
    set(${out} "local WIRE = {  -- written from lib/wire/wire.h at build time\n    ${body},\n}" PARENT_SCOPE)
  elseif(language STREQUAL "js")
    string(REPLACE " = " ": " entries "${entries}")
    list(JOIN entries ",\n  " body)
    set(${out} "const WIRE = {  // written from lib/wire/wire.h at build time\n  ${body},\n};" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "wire_table: no language ${language}")
  endif()
endfunction()
