# manual.cmake -- where the programs are installed, and the manual page of each
#
# Every program goes into games/ below the prefix (/usr/games in the Debian package, whose
# section is games) and its manual page into share/man/man6, gzipped.  A program with
# CLI11's --help and --version gets its page from help2man at build time, with the
# sections written by hand (exit status, files, an example) in NAME.h2m beside its
# sources; a program without them (the player) has its whole page, NAME.6, written by
# hand beside its sources.  A new program is one line in its folder:
#
#     ast_install_program(asteroids-ace)       # with asteroids-ace.h2m beside it

set(AST_INSTALL_GAMESDIR games CACHE STRING "folder of the installed programs, below the prefix")
# Every installed program and its manual page (`cmake --build build --target programs`,
# what the packages need); the global property AST_PROGRAMS names the programs.
add_custom_target(programs)
set(AST_MAN_SECTION 6)
set(AST_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man${AST_MAN_SECTION})

# The date the pages and the package's changelog carry: SOURCE_DATE_EPOCH when it is set
# (reproducible builds), else the time of the last commit, else now.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(AST_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                  OUTPUT_VARIABLE AST_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_failed ERROR_QUIET)
  if(git_failed OR NOT AST_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    string(TIMESTAMP AST_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${AST_SOURCE_DATE_EPOCH})
string(TIMESTAMP AST_MAN_DATE "%B %Y" UTC)
string(TIMESTAMP AST_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

find_program(GZIP_PROGRAM gzip REQUIRED)
if(NOT WIN32)
  find_program(HELP2MAN_PROGRAM help2man)
  if(NOT HELP2MAN_PROGRAM)
    message(FATAL_ERROR "help2man (Debian package help2man) makes the programs' manual pages: install it")
  endif()
endif()

# ast_manual_page(TARGET OUT): the manual page of program TARGET, made into the file OUT
# (not yet gzipped) from TARGET.6 or TARGET.h2m in the calling folder.  The hand-written
# page gets @PROJECT_VERSION@ and @AST_MAN_DATE@ filled in.
function(ast_manual_page target out)
  set(page ${CMAKE_CURRENT_SOURCE_DIR}/${target}.${AST_MAN_SECTION})
  set(include ${CMAKE_CURRENT_SOURCE_DIR}/${target}.h2m)
  if(EXISTS ${page})
    configure_file(${page} ${out} @ONLY)
  elseif(EXISTS ${include})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${AST_SOURCE_DATE_EPOCH}
              ${HELP2MAN_PROGRAM} --no-info --no-discard-stderr --section=${AST_MAN_SECTION}
              --include=${include} --output=${out} $<TARGET_FILE:${target}>
      DEPENDS ${target} ${include}
      COMMENT "Manual page of ${target} (help2man)"
      VERBATIM)
  else()
    message(FATAL_ERROR "${target} has no manual page: write ${include} (exit status, files, an example; "
                        "help2man adds the options from --help) or the whole page ${page}")
  endif()
endfunction()

# ast_install_program(TARGET): installs program TARGET with its manual page, gzipped as
# Debian keeps them (gzip -9n: the best compression, no name or time in the header).
function(ast_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${AST_INSTALL_GAMESDIR})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.${AST_MAN_SECTION})
  ast_manual_page(${target} ${page})
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${target}-manual ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${AST_MAN_DIR})
  add_dependencies(programs ${target} ${target}-manual)
  set_property(GLOBAL APPEND PROPERTY AST_PROGRAMS ${target})
endfunction()

# ast_windows_manual(TARGET): the manual page of program TARGET as a Windows text file
# (TARGET.txt, CR LF), beside the programs in the ZIP.
function(ast_windows_manual target)
  find_program(GROFF_PROGRAM groff REQUIRED)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${target}.${AST_MAN_SECTION})
  set(text ${PROJECT_BINARY_DIR}/${target}.txt)
  ast_manual_page(${target} ${page})
  add_custom_command(OUTPUT ${text}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${GROFF_PROGRAM} -DPAGE=${page} -DTEXT=${text}
            -P ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake
    DEPENDS ${page} ${PROJECT_SOURCE_DIR}/cmake/manual-text.cmake
    VERBATIM)
  add_custom_target(${target}-manual ALL DEPENDS ${text})
  install(FILES ${text} DESTINATION .)
  add_dependencies(programs ${target} ${target}-manual)
  set_property(GLOBAL APPEND PROPERTY AST_PROGRAMS ${target})
endfunction()
