// arena_test.cpp -- the arena: seeded runs repeat exactly, and its player is the real program's
#include "arena.h"
#include "e2e/process.h"
#include "e2e/loopback.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Compares the counters field by field; a field left out here could differ without making two runs
// count as different.
bool sameResult(const RunResult &a, const RunResult &b)
{
    return a.player == b.player && a.seed == b.seed && a.frames == b.frames && a.games == b.games &&
           a.score == b.score && a.bestGame == b.bestGame && a.shipsLost == b.shipsLost &&
           a.asteroids == b.asteroids && a.saucers == b.saucers && a.shots == b.shots &&
           a.hyperspaceSurvived == b.hyperspaceSurvived && a.hyperspaceFailed == b.hyperspaceFailed &&
           a.framesWithShip == b.framesWithShip;
}

// Each player plays seed 11 twice. The key callback logs every frame's keys, so equal results plus
// equal key sequences show that the whole run repeats, not just its totals.
TEST(Arena, SameSeedPlaysTheSameRunForEveryPlayer)
{
    for (ArenaPlayer player :
         {ArenaPlayer::Real, ArenaPlayer::Ace, ArenaPlayer::Idle, ArenaPlayer::Random, ArenaPlayer::Spin}) {
        std::vector<int> keysA, keysB;
        RunResult a = playRun(player, 11, 4000, nullptr, [&](int, int k) { keysA.push_back(k); });
        RunResult b = playRun(player, 11, 4000, nullptr, [&](int, int k) { keysB.push_back(k); });
        EXPECT_TRUE(sameResult(a, b)) << arenaPlayerName(player);
        EXPECT_EQ(keysA, keysB) << arenaPlayerName(player);
        EXPECT_EQ(a.frames, 4000);
        // 4000 frames must be enough for every player to reach at least one game.
        EXPECT_GE(a.games, 1);
    }
}

// The same player on seeds 1 and 2 must differ in at least one counted field.
TEST(Arena, OtherSeedsPlayOtherRuns)
{
    RunResult a = playRun(ArenaPlayer::Spin, 1, 4000);
    RunResult b = playRun(ArenaPlayer::Spin, 2, 4000);
    EXPECT_FALSE(sameResult(a, b));
}

// On both seeds, over 6000 frames, the real player's score must be strictly above each baseline's,
// and it must have fired shots and hit asteroids.
TEST(Arena, RealPlayerOutscoresEveryBaseline)
{
    for (std::uint32_t seed : {3u, 4u}) {
        RunResult real = playRun(ArenaPlayer::Real, seed, 6000);
        for (ArenaPlayer baseline : {ArenaPlayer::Idle, ArenaPlayer::Random, ArenaPlayer::Spin}) {
            RunResult other = playRun(baseline, seed, 6000);
            EXPECT_GT(real.score, other.score) << "seed " << seed << " against " << arenaPlayerName(baseline);
        }
        EXPECT_GT(real.shots, 0);
        EXPECT_GT(real.asteroids, 0);
    }
}

// The real asteroids-player (real clock) against the real asteroids-server in lock step,
// with the same seed: the keys the server recorded are the arena player's, frame by frame.
TEST(Arena, PlayerIsTheRealProgramsCycle)
{
    constexpr int FRAMES = 2500;
    const std::string dir = freshTestDir("arena-same-cycle");
    const std::string recordPath = dir + "/run.rec";
    // The address chosen by startOnOwnAddress goes into the server's arguments. The server runs in
    // lock step for FRAMES frames with seed 21 and writes its recording to recordPath.
    OwnAddressProcess server = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{SERVER_PROGRAM, "--bind", address, "--port", "1979", "--lockstep",
                                            "--seed", "21", "--frames", std::to_string(FRAMES), "--record",
                                            recordPath};
        },
        dir + "/server.out", dir + "/server.err");
    ASSERT_NE(server.process, nullptr) << "the server did not start: " << server.failure;
    // The player gets no frame count, so once the server has exited after its last frame, the
    // player is killed rather than waited on.
    ChildProcess player({PLAYER_PROGRAM, server.address}, dir + "/player.out", dir + "/player.err");
    EXPECT_EQ(server.process->wait(300), 0);
    player.signal(SIGKILL);
    player.wait(60);

    std::string recording = readWholeFile(recordPath);
    // The 16-byte header is followed by 1042-byte records whose first byte is the keys sent; frame
    // i's keys are at 16 + i * 1042, so frame 2's are at byte 2100.
    constexpr size_t HEADER = 16, RECORD = 1042;
    ASSERT_EQ(recording.size(), HEADER + FRAMES * RECORD);
    std::vector<int> recorded;
    for (size_t i = 0; i < FRAMES; ++i)
        recorded.push_back(static_cast<unsigned char>(recording[HEADER + i * RECORD]));

    std::vector<int> arena;
    // The same player, seed and frame count are played in-process, logging the keys of each frame.
    playRun(ArenaPlayer::Real, 21, FRAMES, nullptr, [&](int, int k) { arena.push_back(k); });
    ASSERT_EQ(arena.size(), recorded.size());
    int differing = 0;
    // Every mismatch is counted, but only the first five are reported, because the post-increment
    // is compared only when the keys differ.
    for (size_t i = 0; i < arena.size(); ++i)
        if (arena[i] != recorded[i] && differing++ < 5)
            ADD_FAILURE() << "frame " << i + 1 << ": arena keys " << arena[i] << ", server recorded " << recorded[i];
    EXPECT_EQ(differing, 0);
    // If every frame held only 0x40, the two logs would agree trivially, so at least one frame
    // must differ from it.
    EXPECT_NE(std::count(arena.begin(), arena.end(), 0x40), static_cast<long>(arena.size())) << "the player pressed keys";
}

} // namespace
