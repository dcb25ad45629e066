// player_e2e_test.cpp -- the real player binary over real loopback UDP against a scripted source
//
// The player is the fast-clock build: its whole ten-minute run passes in about three seconds.
#include "e2e/frame_source.h"
#include "e2e/loopback.h"
#include "e2e/player_console.h"
#include "e2e/process.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace {

// A frame with one large asteroid at (400, 480).
std::vector<std::uint8_t> asteroidFrame(int n)
{
    Frame f = makeFrame(static_cast<std::uint8_t>(n + 1), {0xA1E0, 0x0190, 0xC8F3});
    return std::vector<std::uint8_t>(f.begin(), f.end());
}

struct PlayerRun {
    int exitCode;
    std::string console;
    std::string trace;
};

PlayerRun runPlayer(const std::string &name, const std::string &address, const std::string &flags)
{
    std::string dir = freshTestDir(name);
    std::string trace = dir + "/trace.txt";
    ChildProcess player({PLAYER_FASTCLOCK, address, "-F=" + trace, "-T=" + flags}, dir + "/out", dir + "/err");
    int code = player.wait(120);
    EXPECT_EQ(readWholeFile(dir + "/out"), "") << "the player never writes standard output";
    return {code, readWholeFile(dir + "/err"), readWholeFile(trace)};
}

int statistic(const std::string &console, const std::string &name)
{
    std::smatch m;
    std::regex line("\n" + name + " *= (-?[0-9]+)\n");
    return std::regex_search(console, m, line) ? std::stoi(m[1]) : -1;
}

const std::vector<std::uint8_t> IDLE_REQUEST = {'k', 'e', 'l', 'v', 'o', 'r', 0x40, 0};
const std::vector<std::uint8_t> LAST_REQUEST = {'k', 'e', 'l', 'v', 'o', 'r', 0x54, 0};

TEST(PlayerEndToEnd, PlaysAWholeRunAndReportsItsStatistics)
{
    FrameSource source([](int n, const std::vector<std::uint8_t> &) { return asteroidFrame(n); });
    PlayerRun run = runPlayer("whole-run", source.address(), "8");

    EXPECT_EQ(run.exitCode, 0) << run.console;
    std::regex statistics(std::string("\nMaxObjects   = 1\n\nFrameCounter = [0-9]+\n\nFramesMissed = [0-9]+\n\n") +
                          TIME_LINE + "\n\npress any key...\n$");
    EXPECT_TRUE(std::regex_search(run.console, statistics)) << run.console;
    EXPECT_GE(printedRunSeconds(run.console), WHOLE_RUN_SECONDS) << run.console;
    // However many frames the machine's pace allowed in the run: every one was decoded
    // but those a request sent again after a pause left waiting beside a newer one.
    auto requests = source.finish();
    EXPECT_GT(statistic(run.console, "FrameCounter"), 1);
    EXPECT_LE(statistic(run.console, "FrameCounter"), static_cast<int>(requests.size()));
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.front(), IDLE_REQUEST);
    EXPECT_EQ(requests.back(), LAST_REQUEST);
    EXPECT_EQ(run.trace.rfind("SYSMSG WSAStartup rc=0\nSYSMSG " PLAYER_FASTCLOCK ": System has Socket Version 2.2\n", 0), 0u);
    EXPECT_NE(run.trace.find("sent T = THRUST LEFT \n"), std::string::npos);
}

TEST(PlayerEndToEnd, StartedBeforeItsServerAsksAgainUntilAnswered)
{
    // The first two requests fall into silence, as if the server were not up yet; each
    // costs a real second of the three that a fast-clock run lasts.
    FrameSource source([](int n, const std::vector<std::uint8_t> &) {
        return n < 2 ? std::vector<std::uint8_t>{} : asteroidFrame(n);
    });
    PlayerRun run = runPlayer("late-server", source.address(), "0");

    EXPECT_EQ(run.exitCode, 0) << run.console;
    auto requests = source.finish();
    ASSERT_GT(requests.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(requests[i], IDLE_REQUEST) << "request " << i;
    // Answered from the third request on, it played: how many frames fit into the rest of
    // the run is the machine's pace.
    EXPECT_GT(statistic(run.console, "FrameCounter"), 0) << run.console;
    EXPECT_LE(statistic(run.console, "FrameCounter"), static_cast<int>(requests.size()) - 2);
}

TEST(PlayerEndToEnd, WithoutAServerTheRunStillEndsOnTime)
{
    PlayerRun run = runPlayer("no-server", freeLoopbackAddress(), "0");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(std::regex_search(run.console, std::regex(std::string("\nFrameCounter = 0\n\nFramesMissed = 0\n\n") +
                                                          TIME_LINE + "\n")))
        << run.console;
    EXPECT_GE(printedRunSeconds(run.console), WHOLE_RUN_SECONDS) << run.console;
}

TEST(PlayerEndToEnd, DatagramOfTheWrongLengthEndsTheRun)
{
    FrameSource source([](int, const std::vector<std::uint8_t> &) {
        return std::vector<std::uint8_t>(1027, 0);
    });
    PlayerRun run = runPlayer("long-datagram", source.address(), "0");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(statistic(run.console, "FrameCounter"), -1) << "no statistics after a fault";
    std::string tail = "AST_SOCKET_READ Fehler 10040 bei recvfrom().\n\n";
    ASSERT_GE(run.trace.size(), tail.size());
    EXPECT_EQ(run.trace.substr(run.trace.size() - tail.size()), tail);
}

} // namespace
