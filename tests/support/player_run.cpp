// player_run.cpp -- running the whole player program on the fake platform inside a test
#include "support/player_run.h"

#include "mainloop/mainloop.h"
#include "run/run.h"
#include "support/test_support.h"

#include <cstdlib>

Argv::Argv(std::initializer_list<std::string> args) : Argv(std::vector<std::string>(args)) {}

Argv::Argv(std::vector<std::string> args) : strings_(std::move(args))
{
    // The program name is inserted first. argc() later subtracts only the closing null pointer, so
    // the name is counted.
    strings_.insert(strings_.begin(), TEST_PROGRAM);
    // The pointers are taken only after strings_ is complete, so no later insertion can move the
    // characters they point at.
    for (std::string &s : strings_)
        pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
}

std::string runPlayerToEnd(Argv args)
{
    std::string path = scratchPath("console");
    consoleOut = std::fopen(path.c_str(), "wb");
    playerMain(args.argc(), args.argv());
    std::fclose(consoleOut);
    // consoleOut goes back to stderr so that later output never reaches the closed file.
    consoleOut = stderr;
    return readFile(path);
}

void runPlayerAndExit(Argv args, const std::string &consolePath)
{
    consoleOut = std::fopen(consolePath.c_str(), "wb");
    // The file is never closed here; std::exit flushes and closes open C streams, so the console
    // text still reaches consolePath.
    std::exit(playerMain(args.argc(), args.argv()));
}
