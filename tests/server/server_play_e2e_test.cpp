// server_play_e2e_test.cpp -- the real game server and the real player, processes over loopback
//
// The server runs in lock step, so the game keeps pace with the player however fast the
// machine runs either.
#include "support/loopback.h"
#include "support/process.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <thread>

namespace {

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

// The player against the server in lock step for a fixed number of frames: the server
// stops by itself after them, however fast or slow the machine, and its report shows the
// player firing and scoring; the real-clock player's ten-minute run is far from over then.
// A ship that only sits there also scores, by ramming, but each ram costs the ship:
// destroying more than it loses takes shooting.  (That a whole run ends on time with its
// statistics, the fast-clock player shows against this server through the proxy.)
TEST(ServerPlay, ThePlayerScoresAgainstTheServer)
{
    constexpr int FRAMES = 3000;
    std::string dir = freshTestDir("server-play");
    OwnAddressProcess server = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{SERVER_PROGRAM, "--bind",   address, "--lockstep", "--seed", "1979",
                                            "--frames",     std::to_string(FRAMES), "--report", dir + "/report.json"};
        },
        dir + "/server.out", dir + "/server.err");
    ASSERT_TRUE(server.process) << "the server did not start: " << server.failure;

    ChildProcess player({PLAYER_PROGRAM, server.address}, dir + "/player.out", dir + "/player.err");
    EXPECT_EQ(server.process->wait(300), 0);
    EXPECT_TRUE(player.running()) << readFile(dir + "/player.err");
    player.signal(SIGKILL);
    player.wait(60);

    std::string report = readFile(dir + "/server.out");
    EXPECT_NE(report.find("asteroids-server report: lock-step, seed 1979"), std::string::npos) << report;
    EXPECT_NE(report.find("frames sent " + std::to_string(FRAMES) + " "), std::string::npos) << report;
    Totals t = totals(report);
    EXPECT_GT(t.shots, 0) << report;
    EXPECT_GT(t.score, 1000) << report;
    EXPECT_GT(t.destroyed, t.shipsLost) << report;
}

} // namespace
