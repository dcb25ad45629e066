// files.cpp -- tests: reading files whole, and scratch paths
#include "support/files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::string readAll(std::ifstream &in)
{
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return readAll(in);
}

std::string readTextFile(const std::string &path)
{
    std::ifstream in(path);
    return readAll(in);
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
