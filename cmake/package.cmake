# package.cmake -- the documents that `cmake --install` puts beside the programs, and the packages
#
# Linux: cpack makes asteroids-player_VERSION_ARCH.deb, section games: the programs in
# /usr/games with their manual pages (cmake/manual.cmake), and in
# share/doc/asteroids-player/ the documents, the copyright file and the changelog of this
# native package.  Windows (a cross build): cpack makes a ZIP of the player with a text on
# how to start it and its manual page as text; `./run package` puts both Windows builds
# into one ZIP (32-bit/ and 64-bit/).

set(CPACK_PACKAGE_NAME asteroids-player)
set(CPACK_PACKAGE_VENDOR "asteroids-player maintainers")
# The project's address (a domain reserved for examples until the project has its own).
set(CPACK_PACKAGE_CONTACT "asteroids-player maintainers <maintainers@asteroids-player.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "automatic player for the 1979 arcade game Asteroids")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/windows-readme.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME asteroids-player-${PROJECT_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Debian's copyright file (machine-readable format) and, as in every native package, the
  # changelog made from the version, gzipped without a name or time in its header.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  execute_process(COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_BINARY_DIR}/changelog
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Games: the programs in /usr/games (AST_INSTALL_GAMESDIR), their pages in section 6.
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_PACKAGE_DESCRIPTION "It plays the arcade game over UDP against a game server, reading each frame's
vector display list. The package holds the player (asteroids-player), a second
player that scores more (asteroids-ace), its game server with a live web view
(asteroids-server), seeded runs in one process (asteroids-arena), a viewer of
recorded runs (asteroids-view), the bridge to the arcade game in MAME
(asteroids-mame, which needs MAME and LuaSocket), and the game as a Python
environment for learners (import asteroids, with numpy).")
  # The libraries the programs link, as dpkg-shlibdeps finds them; the bridge's MAME and
  # the LuaSocket its script loads inside MAME are only suggested.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mame, lua-socket")
  # The Python package (python/) is for Debian's python3 and imports numpy.
  if(TARGET _asteroids)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, python3-numpy")
  endif()
  # An arena built with MPI links Open MPI's library, which dpkg-shlibdeps names among the
  # dependencies; mpirun, which starts it over many ranks, is suggested.
  get_property(ARENA_MPIEXEC GLOBAL PROPERTY ARENA_MPIEXEC)
  if(ARENA_MPIEXEC)
    string(APPEND CPACK_DEBIAN_PACKAGE_SUGGESTS ", openmpi-bin")
  endif()
endif()

include(CPack)
