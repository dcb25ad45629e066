# embed.cmake -- writes an HTML page into a C++ source as the array NAME, with the shared
# drawing script (draw.js) put in where the page holds /*@DRAW_JS@*/, and in the script
# the link's facts (the table WIRE, from lib/wire/wire.h) where it holds /*@WIRE@*/.
# cmake -DIN=page.html -DJS=draw.js -DNAME=PAGE_TEMPLATE -DNAMESPACE=view -DOUT=page_template.cpp
#       -P embed.cmake
file(READ "${IN}" content)
if(DEFINED JS)
  file(READ "${JS}" script)
  string(FIND "${content}" "/*@DRAW_JS@*/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${IN} has no place for ${JS}")
  endif()
  include("${CMAKE_CURRENT_LIST_DIR}/../wire/wire.cmake")
  wire_table(js wire)
  string(REPLACE "/*@WIRE@*/" "${wire}" script "${script}")
  string(REPLACE "/*@DRAW_JS@*/" "${script}" content "${content}")
endif()
string(FIND "${content}" ")PAGE\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's closing sequence")
endif()
get_filename_component(source "${IN}" NAME)
# NAMESPACE: the namespace of the library that declares the array.
file(WRITE "${OUT}" "// generated from ${source} by embed.cmake; do not edit\n"
                    "namespace ${NAMESPACE} {\n"
                    "extern const char ${NAME}[];\n"
                    "const char ${NAME}[] = R\"PAGE(${content})PAGE\";\n"
                    "}  // namespace ${NAMESPACE}\n")
