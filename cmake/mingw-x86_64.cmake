# mingw-x86_64.cmake -- cross build for 64-bit Windows with Debian's mingw-w64 (win32 threads)
#
#   cmake -S . -B build-win64 -G Ninja --toolchain cmake/mingw-x86_64.cmake
#
# ctest runs the programs through Wine's 64-bit loader (Debian's wine64 package), called
# directly: the plain "wine" wrapper tries the 32-bit loader first.  Set WINEPREFIX to a
# throw-away directory before running ctest; WINEDEBUG=-all keeps Wine's own chatter
# out of the output.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(WINE64_LOADER NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(WINE64_LOADER)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env WINEDEBUG=-all ${WINE64_LOADER})
endif()
