// games_test.cpp -- how many different games there are, and the arena's choice of seeds
#include "arena/arena.h"
#include "game/game.h"
#include "game/random.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using arena::arenaGameSeeds, arena::arenaSeedsFromText;
using game::Game, game::RANDOM16_GAMES, game::gameDraw, game::gameInit, game::gameStep,
      game::random16Game, game::random16Seeded;

namespace {

// The frames a seed's game draws for a fixed pattern of keys.
std::string framesOf(std::uint32_t seed, int frames)
{
    auto game = std::make_unique<Game>();
    gameInit(*game, seed);
    std::string all;
    unsigned char packet[FRAME_SIZE];
    for (int frame = 1; frame <= frames; ++frame) {
        int keys = (frame % 7 == 0 ? KEY_LEFT : 0) | (frame % 300 < 40 ? KEY_THRUST : 0) | (frame % 2 ? KEY_FIRE : 0);
        gameStep(*game, keys);
        gameDraw(*game, packet);
        all.append(reinterpret_cast<const char *>(packet), FRAME_SIZE);
    }
    return all;
}

// Seeds 1 to 65,535 start 41,570 register states but only 28,279 games; the seeds from
// 1 on reach every one of the 32,768 games by seed 870,287.
TEST(Games, TheRegisterHas32768GamesAndTheSmallestSeedOfEach)
{
    std::set<int> states, games;
    for (std::uint32_t seed = 1; seed <= 65535; ++seed) {
        states.insert(random16Seeded(seed).state);
        games.insert(random16Game(seed));
    }
    EXPECT_EQ(states.size(), 41570u);
    EXPECT_EQ(games.size(), 28279u);

    const std::vector<std::uint32_t> &seeds = arenaGameSeeds();
    ASSERT_EQ(seeds.size(), static_cast<std::size_t>(RANDOM16_GAMES));
    EXPECT_EQ(seeds.front(), 1u);
    EXPECT_EQ(seeds.back(), 870287u);
    std::set<int> reached;
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        reached.insert(random16Game(seeds[i]));
        if (i > 0) {
            ASSERT_LT(seeds[i - 1], seeds[i]);
        }
    }
    EXPECT_EQ(reached.size(), static_cast<std::size_t>(RANDOM16_GAMES));
}

// Two seeds of one game (their states differ in bit 15 or not at all) draw the same
// frames; two seeds of different games do not.
TEST(Games, SeedsOfOneGamePlayIt)
{
    std::map<int, std::vector<std::uint32_t>> byGame;
    for (std::uint32_t seed = 1; seed <= 2000; ++seed)
        byGame[random16Game(seed)].push_back(seed);
    int pairs = 0;
    for (const auto &entry : byGame) {
        if (entry.second.size() < 2 || pairs == 3)
            continue;
        std::uint32_t a = entry.second[0], b = entry.second[1];
        ++pairs;
        EXPECT_EQ(framesOf(a, 3000), framesOf(b, 3000)) << "seeds " << a << " and " << b;
        if (random16Seeded(a).state != random16Seeded(b).state) {
            EXPECT_EQ(random16Seeded(a).state ^ random16Seeded(b).state, 0x8000);
        }
    }
    ASSERT_GT(pairs, 0) << "no two seeds to 2000 share a game";
    EXPECT_NE(framesOf(1, 3000), framesOf(2, 3000));
}

struct SeedsTextCase {
    const char *id;
    const char *text;
    std::uint32_t first;
    bool distinct;
    std::vector<std::uint32_t> head;  // the first seeds chosen (all of them when count is 0)
    std::size_t count;                // how many, or 0: exactly head; or failure when head is empty too
};

// The --seeds texts, with --first-seed and --distinct.
const SeedsTextCase SEEDS_TEXTS[] = {
    {"count", "4", 1, false, {1, 2, 3, 4}, 0},
    {"count from first seed", "3", 100, false, {100, 101, 102}, 0},
    {"range", "7-9", 1, false, {7, 8, 9}, 0},
    {"range of one", "5-5", 1, false, {5}, 0},
    {"all", "all", 77, false, {1, 2, 3}, 32768},
    {"all is distinct anyway", "all", 1, true, {1, 2, 3}, 32768},
    {"distinct count skips repeated games", "1000", 1, true, {1, 2, 3}, 1000},
    {"distinct range", "1-65535", 1, true, {1, 2, 3}, 28279},
    {"range reversed", "9-7", 1, false, {}, 0},
    {"count zero", "0", 1, false, {}, 0},
    {"not a number", "ten", 1, false, {}, 0},
    {"open range", "4-", 1, false, {}, 0},
    {"past the last seed", "3", 4294967295u, false, {}, 0},
    {"more distinct games than there are", "32769", 1, true, {}, 0},
    {"distinct range of repeats only", "870288-870300", 1, true, {}, 0},
};

TEST(Games, SeedChoices)
{
    for (const SeedsTextCase &c : SEEDS_TEXTS) {
        std::vector<std::uint32_t> seeds;
        std::string error;
        bool ok = arenaSeedsFromText(c.text, c.first, c.distinct, &seeds, &error);
        if (c.head.empty()) {
            EXPECT_FALSE(ok) << c.id;
            EXPECT_NE(error.find(c.text), std::string::npos) << c.id << ": " << error;
            continue;
        }
        ASSERT_TRUE(ok) << c.id << ": " << error;
        EXPECT_EQ(seeds.size(), c.count ? c.count : c.head.size()) << c.id;
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), seeds.begin())) << c.id;
        if (c.distinct || std::string(c.text) == "all") {
            std::set<int> games;
            for (std::uint32_t s : seeds)
                games.insert(random16Game(s));
            EXPECT_EQ(games.size(), seeds.size()) << c.id << ": a game came twice";
        }
    }
}

} // namespace
