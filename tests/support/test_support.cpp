// test_support.cpp -- helpers shared by the unit tests
#include "support/test_support.h"

#include "cycle/cycle.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "trace/trace.h"

#include <fstream>
#include <sstream>
#include <gtest/gtest.h>

TraceCapture::TraceCapture(int flags) : file_(std::tmpfile())
{
    traceFile = file_;
    traceFlags = flags;
}

TraceCapture::~TraceCapture()
{
    // traceFile is cleared only if it still points at this capture's file. A capture that replaced
    // it keeps its own.
    if (traceFile == file_)
        traceFile = nullptr;
    traceFlags = 0;
    std::fclose(file_);
}

std::string TraceCapture::text()
{
    std::fflush(file_);
    // Writes leave the position at the end, so ftell gives the length written so far.
    long end = std::ftell(file_);
    std::string out(static_cast<size_t>(end), '\0');
    std::rewind(file_);
    size_t got = std::fread(out.data(), 1, out.size(), file_);
    // If fewer bytes were read than expected, the string shrinks to what was actually read.
    out.resize(got);
    // Seeking back to the end makes later trace writes append after the text just read.
    std::fseek(file_, 0, SEEK_END);
    return out;
}

void resetEverything()
{
    fakeReset();
    startQuietPlayer();
}
