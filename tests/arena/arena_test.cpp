// arena_test.cpp -- the arena: seeded runs repeat exactly, and its player is the real program's
#include "arena/arena.h"
#include "game/random.h"
#include "support/process.h"
#include "support/lockstep_keys.h"
#include "support/loopback.h"
#include "support/case_id.h"
#include "support/programs.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using arena::ArenaPlayer, arena::RunResult, arena::arenaPlayerName, arena::playRun;
using game::random16Game;

namespace {

TEST(Arena, SameSeedPlaysTheSameRunForEveryPlayer)
{
    for (ArenaPlayer player :
         {ArenaPlayer::Real, ArenaPlayer::Ace, ArenaPlayer::Idle, ArenaPlayer::Random, ArenaPlayer::Spin}) {
        std::vector<int> keysA, keysB;
        RunResult a = playRun(player, 11, 4000, nullptr, [&](int, int k) { keysA.push_back(k); });
        RunResult b = playRun(player, 11, 4000, nullptr, [&](int, int k) { keysB.push_back(k); });
        EXPECT_TRUE(a == b) << arenaPlayerName(player);
        EXPECT_EQ(keysA, keysB) << arenaPlayerName(player);
        EXPECT_EQ(a.frames, 4000);
        EXPECT_GE(a.games, 1);
    }
}

// The next seed after `seed` that starts the same game.
std::uint32_t partnerSeed(std::uint32_t seed)
{
    std::uint32_t other = seed + 1;
    while (random16Game(other) != random16Game(seed))
        ++other;
    return other;
}

// A run is its seed's game and the keys it is played with: two seeds that start the same
// game (their registers differ only in bit 15, which never reaches a number) play the same
// run, key for key, for every player whose keys come from the screen alone; the random
// player's keys come from the seed itself.  Seeds of other games play other runs: other
// keys from the real player, other results from the spinning one.
struct SeedCase {
    const char *id;
    std::uint32_t seed;
};

const SeedCase SEED_CASES[] = {{"seed_1", 1}, {"seed_7", 7}, {"seed_1979", 1979}};

class SeedGame : public ::testing::TestWithParam<SeedCase> {};

TEST_P(SeedGame, IsTheRun)
{
    constexpr int FRAMES = 3000;
    const std::uint32_t seed = GetParam().seed, same = partnerSeed(seed);
    ASSERT_NE(seed, same);
    for (ArenaPlayer player : {ArenaPlayer::Real, ArenaPlayer::Idle, ArenaPlayer::Spin}) {
        std::vector<int> keysA, keysB;
        RunResult a = playRun(player, seed, FRAMES, nullptr, [&](int, int k) { keysA.push_back(k); });
        RunResult b = playRun(player, same, FRAMES, nullptr, [&](int, int k) { keysB.push_back(k); });
        EXPECT_EQ(b.seed, same);
        b.seed = a.seed;
        EXPECT_TRUE(a == b) << arenaPlayerName(player) << " on seeds " << seed << " and " << same;
        EXPECT_EQ(keysA, keysB) << arenaPlayerName(player) << " on seeds " << seed << " and " << same;
    }

    std::uint32_t other = seed + 1;
    while (random16Game(other) == random16Game(seed))
        ++other;
    std::vector<int> keysA, keysB;
    playRun(ArenaPlayer::Real, seed, FRAMES, nullptr, [&](int, int k) { keysA.push_back(k); });
    playRun(ArenaPlayer::Real, other, FRAMES, nullptr, [&](int, int k) { keysB.push_back(k); });
    EXPECT_NE(keysA, keysB) << "seeds " << seed << " and " << other;
    EXPECT_FALSE(playRun(ArenaPlayer::Spin, seed, FRAMES) == playRun(ArenaPlayer::Spin, other, FRAMES))
        << "seeds " << seed << " and " << other;
}

INSTANTIATE_TEST_SUITE_P(Table, SeedGame, ::testing::ValuesIn(SEED_CASES), caseId);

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
    LockStepGame game = playLockStep(
        freshTestDir("arena-same-cycle"), "player", 21, FRAMES,
        [](const std::string &address) { return std::vector<std::string>{PLAYER_PROGRAM, address}; }, SIGKILL);

    std::vector<int> arena;
    playRun(ArenaPlayer::Real, 21, FRAMES, nullptr, [&](int, int k) { arena.push_back(k); });
    expectSameKeys(arena, game.keys);
    EXPECT_NE(std::count(arena.begin(), arena.end(), 0x40), static_cast<long>(arena.size())) << "the player pressed keys";
}

} // namespace
