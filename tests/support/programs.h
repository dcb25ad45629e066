// programs.h -- tests: where this build put the programs under test, and the test data
//
// The paths are this build's own, so they live in one source the build writes
// (programs.cpp in the build tree): every other test object is the same in every
// checkout, whatever its path, and a compiler cache serves it to all of them.  A program
// this build does not make has an empty path.
#pragma once

extern const char *const PLAYER_PROGRAM;     // asteroids-player (real clock)
extern const char *const PLAYER_FASTCLOCK;   // asteroids-player-fastclock: ten minutes in about three seconds
extern const char *const ACE_PROGRAM;        // asteroids-ace, the second player
extern const char *const SERVER_PROGRAM;     // asteroids-server
extern const char *const VIEW_PROGRAM;       // asteroids-view
extern const char *const ARENA_PROGRAM;      // asteroids-arena
extern const char *const MAME_PROGRAM;       // asteroids-mame
extern const char *const MAME_TESTROM_DIR;   // the 6502 test program's ROM folder, empty without cc65
extern const char *const FP_PROBE;           // fp_probe, the floating-point digests
extern const char *const ARENA_MPIEXEC;      // mpiexec for the arena, empty without MPI
extern const bool ARENA_MPI;                 // whether the arena was built with MPI
extern const char *const PYTHON3_PROGRAM;    // python3, empty without it: programs of the user's as the arena's players
extern const char *const PYTHON_EXAMPLE_PLAYER;  // examples/python/player.py
extern const char *const TEST_DATA_DIR;      // tests/data: golden files
extern const char *const BUILD_DIR;          // the build tree
extern const char *const CMAKE_PROGRAM;      // cmake, cpack and dpkg-deb, for the installed programs
extern const char *const CPACK_PROGRAM;
extern const char *const DPKG_DEB;
