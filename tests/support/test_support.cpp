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
    if (traceFile == file_)
        traceFile = nullptr;
    traceFlags = 0;
    std::fclose(file_);
}

std::string TraceCapture::text()
{
    std::fflush(file_);
    long end = std::ftell(file_);
    std::string out(static_cast<size_t>(end), '\0');
    std::rewind(file_);
    size_t got = std::fread(out.data(), 1, out.size(), file_);
    out.resize(got);
    std::fseek(file_, 0, SEEK_END);
    return out;
}

void resetEverything()
{
    fakeReset();
    startQuietPlayer();
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string readTextFile(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The count starts afresh in every test, so that the same call in the same test gives the
// same path in every process: on Windows a death test's child runs the test again from
// its start in a new process, and must write where its parent will look.
std::string scratchPath(const std::string &stem)
{
    static std::string lastTest;
    static int counter = 0;
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "test";
    for (char &c : name)
        if (c == '/')
            c = '_';
    if (name != lastTest) {
        lastTest = name;
        counter = 0;
    }
    return ::testing::TempDir() + name + "_" + stem + "_" + std::to_string(++counter);
}
