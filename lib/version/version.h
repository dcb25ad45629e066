// version.h -- the programs' version, as project(VERSION) of the top CMakeLists.txt gives it
#pragma once

// What --version prints and the reports record; the build defines ASTEROIDS_VERSION_TEXT
// for every target that links project_version.
inline constexpr const char ASTEROIDS_VERSION[] = ASTEROIDS_VERSION_TEXT;
