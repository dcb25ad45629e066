// player_process.cpp -- end-to-end tests: the player program as a child process
#include "support/player_process.h"

#include "support/process.h"

#include <gtest/gtest.h>

// Eight bytes: "kelvor", then 0x40 with no key bits set, then a zero. This is the same layout that
// UdpClient::request builds.
const std::vector<std::uint8_t> IDLE_REQUEST = {'k', 'e', 'l', 'v', 'o', 'r', 0x40, 0};
const std::vector<std::uint8_t> LAST_REQUEST = {'k', 'e', 'l', 'v', 'o', 'r', 0x54, 0};

int printedRunSeconds(const std::string &console)
{
    static const std::regex line("Time         = ([0-9]+) min ([0-5][0-9]) sec");
    int seconds = -1;
    // Each match overwrites seconds, so the last time line on the console wins. For example, "10
    // min 02 sec" gives 10 * 60 + 2 = 602.
    for (auto it = std::sregex_iterator(console.begin(), console.end(), line); it != std::sregex_iterator(); ++it)
        seconds = std::stoi((*it)[1]) * 60 + std::stoi((*it)[2]);
    return seconds;
}

int printedStatistic(const std::string &console, const std::string &name)
{
    std::smatch m;
    // The name goes into the pattern as regex text. The leading "\n" and the trailing "\r?\n" tie
    // the match to a whole line, and they let the pattern match both the Linux line end and the
    // Windows one.
    std::regex line("\n" + name + " *= (-?[0-9]+)\r?\n");
    return std::regex_search(console, m, line) ? std::stoi(m[1]) : -1;
}

PlayerRun runPlayerProgram(std::vector<std::string> argv, const std::string &name, const std::string &address,
                           const std::string &flags, const std::string &stdinPath)
{
    std::string dir = freshTestDir(name);
    std::string trace = dir + "/trace.txt";
    // The address and the two options are appended after whatever argv already holds, so a loader
    // given first (Wine's) stays first.
    argv.insert(argv.end(), {address, "-F=" + trace, "-T=" + flags});
    ChildProcess player(argv, dir + "/out", dir + "/err", stdinPath);
    // After 120 seconds the child is killed and the code is -1.
    int code = player.wait(120);
    EXPECT_EQ(readFile(dir + "/out"), "") << "the player never writes standard output";
    return {code, readFile(dir + "/err"), readFile(trace)};
}

void expectWholeRun(const PlayerRun &run, const std::string &eol, const std::string &maxObjects)
{
    EXPECT_EQ(run.exitCode, 0) << run.console;
    const std::string &n = eol;
    // The trailing "$" makes the key prompt the very last text on the console. Each statistics
    // line is followed by an empty line.
    std::regex statistics(n + "MaxObjects   = " + maxObjects + n + n + "FrameCounter = [0-9]+" + n + n +
                          "FramesMissed = [0-9]+" + n + n + TIME_LINE + n + n + "press any key..." + n + "$");
    EXPECT_TRUE(std::regex_search(run.console, statistics)) << run.console;
    EXPECT_GE(printedRunSeconds(run.console), WHOLE_RUN_SECONDS) << run.console;
}

void expectEndedByWrongLength(const PlayerRun &run, const std::string &eol)
{
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.console.find("FrameCounter"), std::string::npos) << "no statistics after a fault";
    // The trace must end with the error line and then one empty line.
    std::string tail = "AST_SOCKET_READ Fehler 10040 bei recvfrom()." + eol + eol;
    ASSERT_GE(run.trace.size(), tail.size());
    EXPECT_EQ(run.trace.substr(run.trace.size() - tail.size()), tail);
}
