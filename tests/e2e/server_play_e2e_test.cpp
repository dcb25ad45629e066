// server_play_e2e_test.cpp -- the real game server and the real player, processes over loopback
//
// The player is the fast-clock build, so its ten-minute run takes seconds; the server runs
// in lock step, so the game keeps pace with the player however fast its clock runs.
#include "e2e/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <thread>

namespace {

constexpr char ADDRESS[] = "127.0.5.1";   // port 1979 there is this test's alone

// The number after "name = " in the player's statistics, or -1.
int statistic(const std::string &console, const std::string &name)
{
    std::smatch m;
    return std::regex_search(console, m, std::regex("\n" + name + " *= (-?[0-9]+)\n")) ? std::stoi(m[1]) : -1;
}

// The server's report's "total" row: score, ships lost, asteroids destroyed large/medium/
// small, saucers large/small, shots fired.
struct Totals {
    int score = -1;
    int shipsLost = -1;
    int destroyed = -1;   // asteroids and saucers
    int shots = -1;
};

Totals totals(const std::string &report)
{
    std::smatch m;
    Totals t;
    std::regex row("\n total +([0-9]+) +([0-9]+) +([0-9]+)/([0-9]+)/([0-9]+) +([0-9]+)/([0-9]+) +([0-9]+) ");
    if (std::regex_search(report, m, row)) {
        t.score = std::stoi(m[1]);
        t.shipsLost = std::stoi(m[2]);
        t.destroyed = std::stoi(m[3]) + std::stoi(m[4]) + std::stoi(m[5]) + std::stoi(m[6]) + std::stoi(m[7]);
        t.shots = std::stoi(m[8]);
    }
    return t;
}

// A whole run: the player plays, ends on time with its statistics, and the server's report
// shows it firing and scoring.  A ship that only sits there also scores, by ramming, but
// each ram costs the ship: destroying more than it loses takes shooting.
TEST(ServerPlay, ThePlayerScoresAgainstTheServer)
{
    std::string dir = freshTestDir("server-play");
    ChildProcess server({SERVER_PROGRAM, "--bind", ADDRESS, "--lockstep", "--seed", "1979", "--report",
                         dir + "/report.json"},
                        dir + "/server.out", dir + "/server.err");
    for (int i = 0; i < 500 && readWholeFile(dir + "/server.err").find(" game on ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(server.running()) << readWholeFile(dir + "/server.err");

    ChildProcess player({PLAYER_FASTCLOCK, ADDRESS}, dir + "/player.out", dir + "/player.err");
    EXPECT_EQ(player.wait(120), 0);
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(10), 0);

    std::string console = readWholeFile(dir + "/player.err");
    std::string report = readWholeFile(dir + "/server.out");
    EXPECT_NE(console.find("press any key..."), std::string::npos) << console;
    int frames = statistic(console, "FrameCounter");
    EXPECT_GT(frames, 1000) << console;
    EXPECT_GT(statistic(console, "MaxObjects"), 0) << console;
    EXPECT_NE(report.find("asteroids-server report: lock-step, seed 1979"), std::string::npos) << report;
    Totals t = totals(report);
    EXPECT_GT(t.shots, 0) << report;
    EXPECT_GT(t.score, 1000) << report;
    EXPECT_GT(t.destroyed, t.shipsLost) << report;
}

} // namespace
