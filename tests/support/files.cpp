// files.cpp -- tests: reading files whole, and scratch paths
#include "support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <system_error>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// The folder is made on first use and removed at the program's end, by the process that
// made it only: a death test's child, forked from it, ends too.
class ScratchFolder {
public:
    ScratchFolder()
        : owner_(getpid()),
          path_(std::filesystem::temp_directory_path() / ("asteroids-tests-" + std::to_string(owner_)))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (getpid() == owner_ && ::testing::UnitTest::GetInstance()->Passed())
            std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::string path() const { return path_.string() + "/"; }

private:
    pid_t owner_;
    std::filesystem::path path_;
};
#endif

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
    return scratchDir() + name + "_" + stem + "_" + std::to_string(++counter);
}

std::string scratchDir()
{
#ifdef _WIN32
    return ::testing::TempDir();
#else
    // Made after GoogleTest's own singleton, and so ended before it.
    ::testing::UnitTest::GetInstance();
    static const ScratchFolder folder;
    return folder.path();
#endif
}
