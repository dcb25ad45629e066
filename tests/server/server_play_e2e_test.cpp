// server_play_e2e_test.cpp -- the real game server and the real player, processes over loopback
//
// The server runs in lock step, so the game keeps pace with the player however fast the
// machine runs either.
#include "display/recording.h"
#include "game/game.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/programs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <string>
#include <vector>

using display::FrameRecord, display::RECORD_HEADER_SIZE, display::RECORD_SIZE,
      display::recordFromBytes;

namespace {

// The counts of one game's (or the totals') statistics that add up over games.
const char *const COUNTS[] = {"score", "ships_lost", "shots_fired", "frames"};

long long asteroids(const nlohmann::json &s)
{
    return s["asteroids"]["large"].get<long long>() + s["asteroids"]["medium"].get<long long>() +
           s["asteroids"]["small"].get<long long>();
}

long long saucers(const nlohmann::json &s)
{
    return s["saucers"]["large"].get<long long>() + s["saucers"]["small"].get<long long>();
}

// The player against the server in lock step for a fixed number of frames: the server
// stops by itself after them, however fast or slow the machine; the real-clock player's
// ten-minute run is far from over then.  The report (JSON) and the recording show what
// the run must give: every frame asked for was played and answered a request of the
// player's, the totals are the games' sums, and the player's keys reached the game: it
// turned, fired and scored by shooting (a ship that only sits there scores too, by
// ramming, but each ram costs the ship: destroying more than it loses takes shooting).
TEST(ServerPlay, ThePlayerScoresAgainstTheServer)
{
    constexpr int FRAMES = 3000;
    std::string dir = freshTestDir("server-play");
    const std::string reportPath = dir + "/report.json", recordPath = dir + "/run.rec";
    OwnAddressProcess server = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{SERVER_PROGRAM, "--bind", address, "--lockstep", "--seed", "1979",
                                            "--frames", std::to_string(FRAMES), "--report", reportPath,
                                            "--record", recordPath};
        },
        dir + "/server.out", dir + "/server.err");
    ASSERT_TRUE(server.process) << "the server did not start: " << server.failure;

    ChildProcess player({PLAYER_PROGRAM, server.address}, dir + "/player.out", dir + "/player.err");
    EXPECT_EQ(server.process->wait(300), 0) << readFile(dir + "/server.err");
    EXPECT_TRUE(player.running()) << readFile(dir + "/player.err");
    player.signal(SIGKILL);
    player.wait(60);

    nlohmann::json report = nlohmann::json::parse(readFile(reportPath), nullptr, false);
    ASSERT_TRUE(report.is_object()) << readFile(reportPath);
    EXPECT_EQ(report["mode"], "lock-step");
    EXPECT_EQ(report["seed"], 1979);
    EXPECT_EQ(report["frames_sent"], FRAMES);
    EXPECT_GE(report["requests"].get<long long>(), FRAMES);   // each frame answered one
    EXPECT_EQ(report["ignored_datagrams"], 0);
    EXPECT_EQ(report["send_failures"], 0);

    // The totals are the sums of the games; every game but the last is over.
    const nlohmann::json &games = report["games"], &totals = report["totals"];
    ASSERT_TRUE(games.is_array() && !games.empty()) << report.dump(1);
    EXPECT_EQ(totals["games"], games.size());
    long long bestGame = 0, gameAsteroids = 0, gameSaucers = 0;
    for (const char *count : COUNTS) {
        long long sum = 0;
        for (const nlohmann::json &g : games)
            sum += g[count].get<long long>();
        EXPECT_EQ(totals[count].get<long long>(), sum) << count;
    }
    for (std::size_t i = 0; i < games.size(); ++i) {
        EXPECT_EQ(games[i]["game"], i + 1);
        EXPECT_EQ(games[i]["finished"], i + 1 < games.size()) << "game " << i + 1;
        bestGame = std::max(bestGame, games[i]["score"].get<long long>());
        gameAsteroids += asteroids(games[i]);
        gameSaucers += saucers(games[i]);
    }
    EXPECT_EQ(asteroids(totals), gameAsteroids);
    EXPECT_EQ(saucers(totals), gameSaucers);
    EXPECT_EQ(totals["frames"], FRAMES) << "every frame played belongs to a game";
    EXPECT_EQ(report["high_score"], bestGame);

    // The player's doing: it shot, and destroyed more than it lost.
    EXPECT_GT(totals["shots_fired"].get<long long>(), 0) << report.dump(1);
    EXPECT_GT(totals["score"].get<long long>(), 1000) << report.dump(1);
    EXPECT_GT(asteroids(totals) + saucers(totals), totals["ships_lost"].get<long long>()) << report.dump(1);

    // The recording: every frame with the keys of the request that drove it, each a
    // request of the player's (bit 6 set, as its every request has), turning and firing
    // among them.
    std::string recording = readFile(recordPath);
    ASSERT_EQ(recording.size(), static_cast<std::size_t>(RECORD_HEADER_SIZE) + FRAMES * RECORD_SIZE);
    int fire = 0, turn = 0;
    for (int i = 0; i < FRAMES; ++i) {
        FrameRecord r = recordFromBytes(
            reinterpret_cast<const unsigned char *>(recording.data()) + RECORD_HEADER_SIZE + i * RECORD_SIZE);
        ASSERT_EQ(r.frameIndex, static_cast<std::uint32_t>(i));
        ASSERT_EQ(r.keys & 0x40, 0x40) << "frame " << i;
        fire += (r.keys & KEY_FIRE) != 0;
        turn += (r.keys & (KEY_LEFT | KEY_RIGHT)) != 0;
    }
    EXPECT_GT(fire, 0);
    EXPECT_GT(turn, 0);
}

} // namespace
