// player_run.h -- running the whole player program on the fake platform inside a test
#pragma once

#include <functional>
#include <string>
#include <vector>

// argv for playerMain: program name first.  Owns the strings.
class Argv {
public:
    Argv(std::initializer_list<std::string> args);
    explicit Argv(std::vector<std::string> args);
    int argc() const { return static_cast<int>(pointers_.size()) - 1; }
    char **argv() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char *> pointers_;
};

// The program name every test gives the player.
inline const char *const TEST_PROGRAM = "asteroids-player";

// Runs playerMain to its normal end in this process, with consoleOut going to a file;
// returns what was written to the console.  The fake platform keeps what was sent.
std::string runPlayerToEnd(Argv args);

// For death tests: runs playerMain with consoleOut in consolePath, then exits with its
// result.  Anything the player does not end itself ends with code 0.
[[noreturn]] void runPlayerAndExit(Argv args, const std::string &consolePath);
