// player_e2e_test.cpp -- the real player binary over real loopback UDP against a scripted source
//
// The player is the fast-clock build: its whole ten-minute run passes in about three seconds.
#include "support/frame_source.h"
#include "support/loopback.h"
#include "support/player_process.h"
#include "support/process.h"
#include "support/programs.h"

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

PlayerRun runPlayer(const std::string &name, const std::string &address, const std::string &flags)
{
    return runPlayerProgram({PLAYER_FASTCLOCK}, name, address, flags);
}

TEST(PlayerEndToEnd, PlaysAWholeRunAndReportsItsStatistics)
{
    FrameSource source([](int n, const std::vector<std::uint8_t> &) { return asteroidFrame(n); });
    PlayerRun run = runPlayer("whole-run", source.address(), "8");

    expectWholeRun(run, "\n", "1");
    // However many frames the machine's pace allowed in the run: every one was decoded
    // but those a request sent again after a pause left waiting beside a newer one.
    auto requests = source.finish();
    EXPECT_GT(printedStatistic(run.console, "FrameCounter"), 1);
    EXPECT_LE(printedStatistic(run.console, "FrameCounter"), static_cast<int>(requests.size()));
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests.front(), IDLE_REQUEST);
    EXPECT_EQ(requests.back(), LAST_REQUEST);
    EXPECT_EQ(run.trace.rfind(std::string("SYSMSG WSAStartup rc=0\nSYSMSG ") + PLAYER_FASTCLOCK + ": System has Socket Version 2.2\n", 0), 0u);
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
    EXPECT_GT(printedStatistic(run.console, "FrameCounter"), 0) << run.console;
    EXPECT_LE(printedStatistic(run.console, "FrameCounter"), static_cast<int>(requests.size()) - 2);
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
    expectEndedByWrongLength(run, "\n");
}

} // namespace
