# manual-text.cmake -- a manual page as plain text with Windows line ends
#
#     cmake -DGROFF=groff -DPAGE=name.6 -DTEXT=name.txt -P manual-text.cmake
#
# groff formats the page for a plain terminal as one long page (no bold or underline by
# overstriking, no escape sequences); runs of blank lines become one, and every line then
# ends in CR LF.
execute_process(COMMAND ${GROFF} -man -Tascii -rcR=1 -P-cbou ${PAGE}
                OUTPUT_VARIABLE text RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed OR NOT errors STREQUAL "")
  message(FATAL_ERROR "groff on ${PAGE}: ${errors}")
endif()
string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
