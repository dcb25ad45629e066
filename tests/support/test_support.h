// test_support.h -- helpers shared by the unit tests: a trace file in memory, a clean player
#pragma once

#include "support/files.h"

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
