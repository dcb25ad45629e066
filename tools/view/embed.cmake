# embed.cmake -- writes page.html into a C++ source as the array PAGE_TEMPLATE.
# cmake -DIN=page.html -DOUT=page_template.cpp -P embed.cmake
file(READ "${IN}" content)
string(FIND "${content}" ")PAGE\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's closing sequence")
endif()
file(WRITE "${OUT}" "// page_template.cpp -- generated from page.html by embed.cmake; do not edit\n"
                    "#include \"page.h\"\n\n"
                    "const char PAGE_TEMPLATE[] = R\"PAGE(${content})PAGE\";\n")
