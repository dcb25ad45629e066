// ship_rules_test.cpp -- the ship's rules: turning, thrust and drag, shots, hyperspace, respawn
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// --- Turning ---------------------------------------------------------------------------

struct TurnCase {
    const char *id;
    int startDir;
    int keys;
    int frames;
    int expectDir;
};

const TurnCase TURN_CASES[] = {
    {"left_adds_3", 0, BUTTON_LEFT, 1, 3},
    {"right_takes_3", 0, BUTTON_RIGHT, 1, 253},
    {"both_left_wins", 10, BUTTON_LEFT | BUTTON_RIGHT, 1, 13},
    {"left_wraps", 254, BUTTON_LEFT, 1, 1},
    {"right_wraps", 1, BUTTON_RIGHT, 1, 254},
    {"full_turn_in_86_frames", 0, BUTTON_LEFT, 86, 2},
    {"no_key_no_turn", 7, BUTTON_THRUST, 5, 7},
};

class Turn : public ::testing::TestWithParam<TurnCase> {};

TEST_P(Turn, StepsThreePerFrame)
{
    const TurnCase &c = GetParam();
    Game g = quietGame();
    g.ship.dir = static_cast<std::uint8_t>(c.startDir);
    play(g, c.keys, c.frames);
    EXPECT_EQ(g.ship.dir, c.expectDir);
}

INSTANTIATE_TEST_SUITE_P(Table, Turn, ::testing::ValuesIn(TURN_CASES),
                         [](const auto &info) { return std::string(info.param.id); });

// While in hyperspace, exploding or waiting, no key does anything.
TEST(Keys, DoNothingWhileTheShipIsOutOfPlay)
{
    Game g = quietGame();
    play(g, BUTTON_HYPERSPACE);
    ASSERT_EQ(g.ship.state, ShipState::Hyperspace);
    play(g, BUTTON_LEFT | BUTTON_THRUST | BUTTON_FIRE, 20);
    EXPECT_EQ(g.ship.dir, 0);
    EXPECT_EQ(g.ship.vx, 0);
    EXPECT_EQ(shotsInFlight(g.shipShots, MAX_SHIP_SHOTS), 0);

    Game h = quietGame();
    loseShip(h);
    ASSERT_EQ(h.ship.state, ShipState::Exploding);
    play(h, BUTTON_LEFT | BUTTON_FIRE | BUTTON_HYPERSPACE, 20);
    EXPECT_EQ(h.ship.state, ShipState::Exploding);
    EXPECT_EQ(h.ship.dir, 0);
    EXPECT_EQ(shotsInFlight(h.shipShots, MAX_SHIP_SHOTS), 0);
}

// --- Thrust, clamp and drag -----------------------------------------------------------

// Velocity grows by 2 x component / 256 on even frames only; odd frames leave it alone.
TEST(Thrust, GrowsOnEvenFramesOnly)
{
    Game g = quietGame();
    g.ship.dir = 32;   // both components 90
    for (int i = 0; i < 8; ++i) {
        int before = g.ship.vx;
        play(g, BUTTON_THRUST);
        int expected = before + (g.framesPlayed % 2 == 0 ? 2 * 90 : 0);
        EXPECT_EQ(g.ship.vx, expected) << "frame " << g.framesPlayed;
        EXPECT_EQ(g.ship.vy, g.ship.vx);
    }
}

struct ClampCase {
    const char *id;
    int dir;
    int expectVx;
    int expectVy;
};

// Each axis stops at the limit on its own: a diagonal ship ends up faster than a straight one.
const ClampCase CLAMP_CASES[] = {
    {"plus_x", 0, SHIP_MAX_SPEED, 0},
    {"minus_y", 192, 0, -SHIP_MAX_SPEED},
    {"diagonal_both_axes", 32, SHIP_MAX_SPEED, SHIP_MAX_SPEED},
    {"diagonal_minus", 160, -SHIP_MAX_SPEED, -SHIP_MAX_SPEED},
};

class Clamp : public ::testing::TestWithParam<ClampCase> {};

TEST_P(Clamp, HoldsEachAxisNearSixtyFourEighths)
{
    const ClampCase &c = GetParam();
    Game g = quietGame();
    g.ship.dir = static_cast<std::uint8_t>(c.dir);
    play(g, BUTTON_THRUST, 400);
    ASSERT_EQ(g.ship.state, ShipState::Alive);
    EXPECT_EQ(g.ship.vx, c.expectVx);
    EXPECT_EQ(g.ship.vy, c.expectVy);
}

INSTANTIATE_TEST_SUITE_P(Table, Clamp, ::testing::ValuesIn(CLAMP_CASES),
                         [](const auto &info) { return std::string(info.param.id); });

// Without thrust each axis loses 1/128 of its value on even frames; nothing on odd ones.
TEST(Drag, TakesOneHundredTwentyEighthOnEvenFrames)
{
    Game g = quietGame();
    g.ship.vx = 12800;
    g.ship.vy = -6400;
    for (int i = 0; i < 6; ++i) {
        int vx = g.ship.vx;
        int vy = g.ship.vy;
        play(g, 0);
        bool even = g.framesPlayed % 2 == 0;
        EXPECT_EQ(g.ship.vx, even ? vx - vx / 128 : vx);
        EXPECT_EQ(g.ship.vy, even ? vy - vy / 128 : vy);
    }
}

// Thrusting at right angles to a motion keeps that motion whole: no drag under thrust.
TEST(Drag, NoneWhileThrusting)
{
    Game g = quietGame();
    g.ship.dir = 64;   // thrust along +y only
    g.ship.vx = 12800;
    play(g, BUTTON_THRUST, 10);
    EXPECT_EQ(g.ship.vx, 12800);
    EXPECT_GT(g.ship.vy, 0);
}

// The ship moves by the whole part of its velocity, the same way in both directions.
TEST(ShipMotion, MovesByTheWholePartOfItsVelocity)
{
    Game g = quietGame();
    if (g.framesPlayed % 2 == 1)
        play(g, 0);   // the next frame is odd: thrust does not act in it
    g.ship.vx = 3 * 256 + 200;
    g.ship.vy = -(256 + 100);
    int x = g.ship.x;
    int y = g.ship.y;
    play(g, BUTTON_THRUST | BUTTON_LEFT);
    EXPECT_EQ(g.ship.x, x + 3);
    EXPECT_EQ(g.ship.y, y - 1);
}

// --- Shots ------------------------------------------------------------------------------

struct ShotCase {
    const char *id;
    int dir;
    int shipVx;        // 1/256 eighths per frame
    int expectVx;      // the shot's velocity, eighths per frame
    int expectVy;
    int expectDx;      // first drawn position relative to the ship's centre, eighths
    int expectDy;
};

// Half a component faster than the ship, three quarters of a component ahead, one move.
const ShotCase SHOT_CASES[] = {
    {"at_rest_plus_x", 0, 0, 63, 0, 157, 0},          // 19.6 screen units ahead
    {"at_rest_plus_y", 64, 0, 0, 63, 0, 157},
    {"at_rest_minus_x", 128, 0, -63, 0, -157, 0},
    {"at_rest_diagonal", 32, 0, 45, 45, 112, 112},
    {"moving_adds_ship_speed", 0, 30 * 256, 93, 0, 94 + 93, 0},
    {"clamped_at_111", 0, 60 * 256, 111, 0, 94 + 111, 0},
    {"moving_backwards", 128, 40 * 256, -23, 0, -94 - 23, 0},
};

class ShotLaunch : public ::testing::TestWithParam<ShotCase> {};

TEST_P(ShotLaunch, SpeedAndStartPoint)
{
    const ShotCase &c = GetParam();
    Game g = quietGame();
    if (g.framesPlayed % 2 == 1)
        play(g, 0);   // the firing frame is odd: no drag on the ship in it
    g.ship.dir = static_cast<std::uint8_t>(c.dir);
    g.ship.vx = c.shipVx;
    play(g, BUTTON_FIRE);
    const Shot &s = g.shipShots[0];
    ASSERT_TRUE(s.used);
    EXPECT_EQ(s.vx, c.expectVx);
    EXPECT_EQ(s.vy, c.expectVy);
    EXPECT_EQ(s.x - g.ship.x, c.expectDx);
    EXPECT_EQ(s.y - g.ship.y, c.expectDy);
}

INSTANTIATE_TEST_SUITE_P(Table, ShotLaunch, ::testing::ValuesIn(SHOT_CASES),
                         [](const auto &info) { return std::string(info.param.id); });

// A shot is drawn for 69 to 72 frames, by where in the four-frame beat it was fired.
TEST(ShotLife, SixtyNineToSeventyTwoFrames)
{
    std::set<int> lives;
    for (int phase = 0; phase < 4; ++phase) {
        Game g = quietGame();
        play(g, 0, phase);
        play(g, BUTTON_FIRE);
        int frames = 1;
        while (g.shipShots[0].used) {
            play(g, 0);
            frames += g.shipShots[0].used ? 1 : 0;
        }
        EXPECT_GE(frames, 69);
        EXPECT_LE(frames, 72);
        lives.insert(frames);
    }
    EXPECT_EQ(lives, (std::set<int>{69, 70, 71, 72}));
}

// FIRE must be let go between shots; pressing every other frame fires every other frame,
// up to four shots in flight.
TEST(ShotFire, NeedsAReleaseAndStopsAtFour)
{
    Game held = quietGame();
    play(held, BUTTON_FIRE, 30);
    EXPECT_EQ(shotsInFlight(held.shipShots, MAX_SHIP_SHOTS), 1);
    EXPECT_EQ(held.games.back().shotsFired, 1);

    Game tapped = quietGame();
    for (int i = 0; i < 12; ++i) {
        play(tapped, BUTTON_FIRE);
        EXPECT_EQ(shotsInFlight(tapped.shipShots, MAX_SHIP_SHOTS), std::min(i + 1, 4)) << "frame " << i;
        play(tapped, 0);
    }
    EXPECT_EQ(tapped.games.back().shotsFired, 4);
}

// Once a shot has run out, a fifth one may leave.
TEST(ShotFire, ASlotFreesWhenAShotEnds)
{
    Game g = quietGame();
    for (int i = 0; i < 4; ++i) {
        play(g, BUTTON_FIRE);
        play(g, 0);
    }
    play(g, 0, 72);
    ASSERT_EQ(shotsInFlight(g.shipShots, MAX_SHIP_SHOTS), 0);
    play(g, BUTTON_FIRE);
    EXPECT_EQ(shotsInFlight(g.shipShots, MAX_SHIP_SHOTS), 1);
}

// --- Hyperspace -------------------------------------------------------------------------

struct OddsCase {
    const char *id;
    int asteroids;
    int chanceIn32;
};

const OddsCase ODDS_CASES[] = {
    {"none", 0, 8},  {"four", 4, 8},      {"five", 5, 7},         {"six", 6, 7},
    {"seven", 7, 6}, {"twelve", 12, 4},   {"eighteen", 18, 1},    {"nineteen", 19, 0},
    {"full", 27, 0},
};

class HyperspaceOdds : public ::testing::TestWithParam<OddsCase> {};

TEST_P(HyperspaceOdds, FallByOneThirtySecondForEveryTwoAsteroids)
{
    EXPECT_EQ(hyperspaceFailChance(GetParam().asteroids), GetParam().chanceIn32);
}

INSTANTIATE_TEST_SUITE_P(Table, HyperspaceOdds, ::testing::ValuesIn(ODDS_CASES),
                         [](const auto &info) { return std::string(info.param.id); });

// Jumps in a real game: the share that fails follows the odds for the asteroids on the
// field; the ship is away 48 frames at rest and comes back well inside the side edges.
TEST(Hyperspace, FailuresFollowTheAsteroidCount)
{
    const OddsCase *cases[] = {&ODDS_CASES[1], &ODDS_CASES[3], &ODDS_CASES[7]};
    for (const OddsCase *c : cases) {
        Game g = quietGame(99);
        for (int i = 0; i < c->asteroids; ++i)   // along the left edge, out of the ship's way
            putAsteroid(g, SMALL, 0, 200 * i);
        const int jumps = 1000;
        int lastFailed = 0;
        for (int j = 0; j < jumps; ++j) {
            g.ship.state = ShipState::Alive;
            g.ships = 3;
            play(g, BUTTON_HYPERSPACE);
            ASSERT_EQ(g.ship.state, ShipState::Hyperspace);
            play(g, 0, HYPERSPACE_FRAMES - 1);
            ASSERT_EQ(g.ship.state, ShipState::Hyperspace);
            ASSERT_EQ(g.ship.vx, 0);
            play(g, 0);
            ASSERT_NE(g.ship.state, ShipState::Hyperspace);
            EXPECT_GE(g.ship.x, 1024);
            EXPECT_LE(g.ship.x, WORLD_W - 1024);
            bool failed = g.games.back().hyperspaceFailed > lastFailed;
            lastFailed = g.games.back().hyperspaceFailed;
            EXPECT_EQ(failed, g.ship.state == ShipState::Exploding);
            EXPECT_EQ(failed, (g.events & EVENT_HYPERSPACE_FAILED) != 0);
        }
        const GameStats &s = g.games.back();
        EXPECT_EQ(s.hyperspaceSurvived + s.hyperspaceFailed, jumps);
        double share = static_cast<double>(s.hyperspaceFailed) / jumps;
        EXPECT_NEAR(share, c->chanceIn32 / 32.0, 0.06) << c->id;
        if (c->chanceIn32 == 0) {
            EXPECT_EQ(s.hyperspaceFailed, 0);
        }
    }
}

// --- Respawn ----------------------------------------------------------------------------

struct RespawnCase {
    const char *id;
    int blockerX;      // a still asteroid here (eighths), or -1
    int blockerY;
    bool saucer;
    bool appears;      // the next ship appears at the end of the debris
};

// The box of screen x and y 384..640 is eighths x 3072..5120, y 2048..4096.
const RespawnCase RESPAWN_CASES[] = {
    {"clear_centre", -1, 0, false, true},
    {"asteroid_in_the_middle", 4192, 3168, false, false},
    {"asteroid_on_the_left_edge_of_the_box", 3072, 3168, false, false},
    {"asteroid_just_left_of_the_box", 3064, 3168, false, true},
    {"asteroid_on_the_top_edge_of_the_box", 4192, 4096, false, false},
    {"asteroid_just_above_the_box", 4192, 4104, false, true},
    {"saucer_about", -1, 0, true, false},
};

class Respawn : public ::testing::TestWithParam<RespawnCase> {};

TEST_P(Respawn, WaitsForAClearCentreAndNoSaucer)
{
    const RespawnCase &c = GetParam();
    Game g = quietGame();
    g.ship.dir = 40;
    loseShip(g);
    ASSERT_EQ(g.ship.state, ShipState::Exploding);
    int blocker = c.blockerX >= 0 ? putAsteroid(g, SMALL, c.blockerX, c.blockerY) : -1;
    if (c.saucer)
        putSaucer(g, false, 100, 100);
    play(g, 0, SHIP_DEBRIS_FRAMES - 1);
    EXPECT_EQ(g.ship.state, ShipState::Exploding);
    play(g, 0, 2);
    EXPECT_EQ(g.ship.state == ShipState::Alive, c.appears);
    if (!c.appears) {
        play(g, 0, 100);
        EXPECT_EQ(g.ship.state, ShipState::Waiting);
        if (blocker >= 0)
            g.asteroids[blocker] = Asteroid{};
        g.saucer = Saucer{};
        play(g, 0);
    }
    ASSERT_EQ(g.ship.state, ShipState::Alive);
    EXPECT_EQ(g.ship.x, SHIP_START_X);
    EXPECT_EQ(g.ship.y, SHIP_START_Y);
    EXPECT_EQ(g.ship.x / 8, 524);
    EXPECT_EQ(g.ship.y / 8 + 128, 524);
    EXPECT_EQ(g.ship.vx, 0);
    EXPECT_EQ(g.ship.vy, 0);
    EXPECT_EQ(g.ship.dir, 40);   // only a game's first ship faces +x
}

INSTANTIATE_TEST_SUITE_P(Table, Respawn, ::testing::ValuesIn(RESPAWN_CASES),
                         [](const auto &info) { return std::string(info.param.id); });

} // namespace
