# mingw-i686.cmake -- cross build for 32-bit Windows with Debian's mingw-w64 (win32 threads)
#
#   cmake -S . -B build-win32 -G Ninja --toolchain cmake/mingw-i686.cmake
#
# Wine's 32-bit loader (Debian's wine32, an i386 package) runs the programs where the
# kernel runs 32-bit programs; ./run test adds it there.  SSE2 arithmetic instead of the x87 unit, so that doubles are rounded
# to 53 bits after every operation as on x86_64, and the same frames give the same keys.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
