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

// The folder of this test program's scratch files and folders.  On POSIX hosts it is the
// program's own (asteroids-tests-PID in the temporary folder), so that two test runs on one
// machine never share a file, and it is removed when the program ends with every test
// passed: what a failure leaves stays for a look.  On Windows it is the temporary folder
// itself (Wine's is inside the throw-away prefix), where a death test's child, a new
// process, finds what its parent named.
std::string scratchDir();
