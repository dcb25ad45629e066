// files.h -- tests: reading files whole, and scratch paths
#pragma once

#include <string>

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string &path);

// A file written through a text stream (fopen mode "w"), as the program handed it over:
// on Windows, where such a stream writes "\n" as CR LF, reading in text mode undoes that.
std::string readTextFile(const std::string &path);

// A path for a scratch file of this test program, unique per call.
std::string scratchPath(const std::string &stem);
