// test_support.h -- helpers shared by the unit tests: a trace file in memory, a clean player
#pragma once

#include <cstdio>
#include <string>

// Makes traceFile a temporary file for the life of the object; text() reads back what
// was written so far.  traceFlags is set to the given flags and restored to 0 after.
class TraceCapture {
public:
    explicit TraceCapture(int flags);
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;

    std::string text();

private:
    std::FILE *file_;
};

// The whole player and the fake platform back to their start-up state, no trace.
void resetEverything();

// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string &path);

// A file written through a text stream (fopen mode "w"), as the program handed it over:
// on Windows, where such a stream writes "\n" as CR LF, reading in text mode undoes that.
std::string readTextFile(const std::string &path);

// A path for a scratch file of this test program, unique per call.
std::string scratchPath(const std::string &stem);
