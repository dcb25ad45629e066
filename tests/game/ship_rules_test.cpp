// ship_rules_test.cpp -- the ship's rules: turning, thrust and drag, shots, hyperspace, respawn
#include "game_fixture.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using game::Asteroid, game::EVENT_HYPERSPACE_FAILED, game::Game, game::GameStats,
      game::HYPERSPACE_FRAMES, game::MAX_SHIP_SHOTS, game::RESPAWN_SAUCER_FRAMES,
      game::RESPAWN_WAIT_FRAMES, game::SHIP_DEBRIS_FRAMES, game::SHIP_MAX_SPEED, game::SHIP_START_X,
      game::SHIP_START_Y, game::SMALL, game::SaucerState, game::ShipState, game::Shot,
      game::WORLD_W, game::dragged, game::hyperspaceFailChance, game::hyperspaceHighX,
      game::hyperspaceHighY;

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
    {"left_adds_3", 0, KEY_LEFT, 1, 3},
    {"right_takes_3", 0, KEY_RIGHT, 1, 253},
    {"both_left_wins", 10, KEY_LEFT | KEY_RIGHT, 1, 13},
    {"left_wraps", 254, KEY_LEFT, 1, 1},
    {"right_wraps", 1, KEY_RIGHT, 1, 254},
    {"full_turn_in_86_frames", 0, KEY_LEFT, 86, 2},
    {"no_key_no_turn", 7, KEY_THRUST, 5, 7},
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
                         caseId);

// While in hyperspace, exploding or waiting, no key does anything.
TEST(Keys, DoNothingWhileTheShipIsOutOfPlay)
{
    Game g = quietGame();
    play(g, KEY_HYPERSPACE);
    ASSERT_EQ(g.ship.state, ShipState::Hyperspace);
    play(g, KEY_LEFT | KEY_THRUST | KEY_FIRE, 20);
    EXPECT_EQ(g.ship.dir, 0);
    EXPECT_EQ(g.ship.vx, 0);
    EXPECT_EQ(shotsInFlight(g.shipShots, MAX_SHIP_SHOTS), 0);

    Game h = quietGame();
    loseShip(h);
    ASSERT_EQ(h.ship.state, ShipState::Exploding);
    play(h, KEY_LEFT | KEY_FIRE | KEY_HYPERSPACE, 20);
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
        play(g, KEY_THRUST);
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
    play(g, KEY_THRUST, 400);
    ASSERT_EQ(g.ship.state, ShipState::Alive);
    EXPECT_EQ(g.ship.vx, c.expectVx);
    EXPECT_EQ(g.ship.vy, c.expectVy);
}

INSTANTIATE_TEST_SUITE_P(Table, Clamp, ::testing::ValuesIn(CLAMP_CASES),
                         caseId);

struct DragCase {
    const char *id;
    int v;             // one axis, 1/256 eighths per frame
    int expect;        // after one even frame of drag
};

// A positive axis loses twice its high byte and one, a negative one gains twice the
// magnitude of its high byte (rounded down: -1 has high byte -1).
const DragCase DRAG_CASES[] = {
    {"plus_one_to_zero", 1, 0},
    {"plus_255_loses_one", 255, 254},
    {"plus_256_loses_three", 256, 253},
    {"plus_12800", 12800, 12800 - 101},
    {"plus_max", SHIP_MAX_SPEED, SHIP_MAX_SPEED - 127},
    {"zero_stays", 0, 0},
    {"minus_one_to_plus_one", -1, 1},
    {"minus_two_to_zero", -2, 0},
    {"minus_256_gains_two", -256, -254},
    {"minus_257_gains_four", -257, -253},
    {"minus_6400", -6400, -6350},
    {"minus_max", -SHIP_MAX_SPEED, -SHIP_MAX_SPEED + 128},
};

class Drag : public ::testing::TestWithParam<DragCase> {};

TEST_P(Drag, OneEvenFrame)
{
    const DragCase &c = GetParam();
    EXPECT_EQ(dragged(c.v), c.expect);
    Game g = quietGame();
    if (g.framesPlayed % 2 == 1)
        play(g, 0);   // the next frame is odd: no drag
    g.ship.vx = c.v;
    g.ship.vy = -c.v;
    play(g, 0);
    EXPECT_EQ(g.ship.vx, c.v);
    EXPECT_EQ(g.ship.vy, -c.v);
    play(g, 0);
    EXPECT_EQ(g.ship.vx, c.expect);
    EXPECT_EQ(g.ship.vy, dragged(-c.v));
}

INSTANTIATE_TEST_SUITE_P(Table, Drag, ::testing::ValuesIn(DRAG_CASES),
                         caseId);

// From full speed either way the ship comes to exactly 0 and stays there, in about
// 128 x 2 x ln(2^14) frames (drag takes about 1/128 per even frame).
TEST(DragToRest, EndsAtExactlyZero)
{
    for (int start : {SHIP_MAX_SPEED, -SHIP_MAX_SPEED, 300, -300}) {
        Game g = quietGame();
        g.ship.vx = start;
        g.ship.vy = -start;
        int frames = 0;
        while ((g.ship.vx != 0 || g.ship.vy != 0) && frames < 5000) {
            play(g, 0);
            frames += 1;
        }
        EXPECT_LT(frames, 5000) << start;
        play(g, 0, 10);
        EXPECT_EQ(g.ship.vx, 0) << start;
        EXPECT_EQ(g.ship.vy, 0) << start;
    }
}

// Thrusting at right angles to a motion keeps that motion whole: no drag under thrust.
TEST(Drag, NoneWhileThrusting)
{
    Game g = quietGame();
    g.ship.dir = 64;   // thrust along +y only
    g.ship.vx = 12800;
    play(g, KEY_THRUST, 10);
    EXPECT_EQ(g.ship.vx, 12800);
    EXPECT_GT(g.ship.vy, 0);
}

struct MotionCase {
    const char *id;
    int v;             // 1/256 eighths per frame
    int expectMove;    // eighths in one frame
};

// The ship moves by the high byte of its velocity, rounded down on both sides of zero.
const MotionCase MOTION_CASES[] = {
    {"plus_3_and_200", 3 * 256 + 200, 3},
    {"plus_255", 255, 0},
    {"minus_one", -1, -1},
    {"minus_256", -256, -1},
    {"minus_257", -257, -2},
    {"minus_1_and_100", -(256 + 100), -2},
};

class ShipMotion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(ShipMotion, MovesByTheHighByteRoundedDown)
{
    const MotionCase &c = GetParam();
    Game g = quietGame();
    if (g.framesPlayed % 2 == 1)
        play(g, 0);   // the next frame is odd: neither thrust nor drag acts in it
    g.ship.vx = c.v;
    g.ship.vy = c.v;
    int x = g.ship.x;
    int y = g.ship.y;
    play(g, KEY_LEFT);
    EXPECT_EQ(g.ship.x, x + c.expectMove);
    EXPECT_EQ(g.ship.y, y + c.expectMove);
}

INSTANTIATE_TEST_SUITE_P(Table, ShipMotion, ::testing::ValuesIn(MOTION_CASES),
                         caseId);

// --- Shots ------------------------------------------------------------------------------

struct ShotCase {
    const char *id;
    int dir;
    int shipVx;        // 1/256 eighths per frame
    int keys;          // held with FIRE
    bool evenFrame;    // the firing frame is even: thrust or drag acts in it
    int expectVx;      // the shot's velocity, eighths per frame
    int expectVy;
    int expectDx;      // first drawn position relative to the ship's centre before the
    int expectDy;      // frame, eighths
};

// Half a component faster than the ship, three quarters of a component ahead of where
// the ship was, one move.  Fire comes before turn and thrust in the frame.
const ShotCase SHOT_CASES[] = {
    {"at_rest_plus_x", 0, 0, 0, false, 63, 0, 157, 0},          // 19.6 screen units ahead
    {"at_rest_plus_y", 64, 0, 0, false, 0, 63, 0, 157},
    {"at_rest_minus_x", 128, 0, 0, false, -63, 0, -157, 0},
    {"at_rest_diagonal", 32, 0, 0, false, 45, 45, 112, 112},
    {"moving_adds_ship_speed", 0, 30 * 256, 0, false, 93, 0, 94 + 93, 0},
    {"clamped_at_111", 0, 60 * 256, 0, false, 111, 0, 94 + 111, 0},
    {"moving_backwards", 128, 40 * 256, 0, false, -23, 0, -94 - 23, 0},
    {"high_byte_rounded_down", 0, -1, 0, false, 62, 0, 94 + 62, 0},
    {"fire_before_left_turn", 0, 0, KEY_LEFT, false, 63, 0, 157, 0},
    {"fire_before_right_turn", 64, 0, KEY_RIGHT, true, 0, 63, 0, 157},
    {"fire_before_thrust", 0, 200, KEY_THRUST, true, 63, 0, 157, 0},
};

class ShotLaunch : public ::testing::TestWithParam<ShotCase> {};

TEST_P(ShotLaunch, SpeedAndStartPoint)
{
    const ShotCase &c = GetParam();
    Game g = quietGame();
    if ((g.framesPlayed % 2 == 1) != c.evenFrame)
        play(g, 0);
    g.ship.dir = static_cast<std::uint8_t>(c.dir);
    g.ship.vx = c.shipVx;
    int x = g.ship.x;
    int y = g.ship.y;
    play(g, KEY_FIRE | c.keys);
    const Shot &s = g.shipShots[0];
    ASSERT_TRUE(s.used);
    EXPECT_EQ(s.vx, c.expectVx);
    EXPECT_EQ(s.vy, c.expectVy);
    EXPECT_EQ(s.x - x, c.expectDx);
    EXPECT_EQ(s.y - y, c.expectDy);
}

INSTANTIATE_TEST_SUITE_P(Table, ShotLaunch, ::testing::ValuesIn(SHOT_CASES),
                         caseId);

// A shot is drawn for 69 to 72 frames, by where in the four-frame beat it was fired.
TEST(ShotLife, SixtyNineToSeventyTwoFrames)
{
    std::set<int> lives;
    for (int phase = 0; phase < 4; ++phase) {
        Game g = quietGame();
        play(g, 0, phase);
        play(g, KEY_FIRE);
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
    play(held, KEY_FIRE, 30);
    EXPECT_EQ(shotsInFlight(held.shipShots, MAX_SHIP_SHOTS), 1);
    EXPECT_EQ(held.games.back().shotsFired, 1);

    Game tapped = quietGame();
    for (int i = 0; i < 12; ++i) {
        play(tapped, KEY_FIRE);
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
        play(g, KEY_FIRE);
        play(g, 0);
    }
    play(g, 0, 72);
    ASSERT_EQ(shotsInFlight(g.shipShots, MAX_SHIP_SHOTS), 0);
    play(g, KEY_FIRE);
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
                         caseId);

// Jumps in a real game: the share that fails follows the odds for the asteroids on the
// field; the ship is away 48 frames at rest and comes back in the landing area.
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
            play(g, KEY_HYPERSPACE);
            ASSERT_EQ(g.ship.state, ShipState::Hyperspace);
            play(g, 0, HYPERSPACE_FRAMES - 1);
            ASSERT_EQ(g.ship.state, ShipState::Hyperspace);
            ASSERT_EQ(g.ship.vx, 0);
            play(g, 0);
            ASSERT_NE(g.ship.state, ShipState::Hyperspace);
            EXPECT_GE(g.ship.x >> 8, 3);
            EXPECT_LE(g.ship.x >> 8, 28);
            EXPECT_GE(g.ship.y >> 8, 3);
            EXPECT_LE(g.ship.y >> 8, 20);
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

struct LandingCase {
    const char *id;
    int random;        // the random byte drawn
    int expectHighX;
    int expectHighY;
};

// High bytes from the low 5 bits of a random byte: x held to 3..28; y 24..31 first
// folded to the even values 4..18, then held to 3..20.
const LandingCase LANDING_CASES[] = {
    {"zero_held_to_3", 0, 3, 3},
    {"two_held_to_3", 2, 3, 3},
    {"three_the_low_end", 3, 3, 3},
    {"twenty", 20, 20, 20},
    {"twenty_one_y_held", 21, 21, 20},
    {"twenty_three", 23, 23, 20},
    {"twenty_four_y_folds_to_4", 24, 24, 4},
    {"twenty_five_y_folds_to_6", 25, 25, 6},
    {"twenty_eight_x_high_end", 28, 28, 12},
    {"twenty_nine_x_held", 29, 28, 14},
    {"thirty_one", 31, 28, 18},
    {"upper_bits_ignored", 0xE0 | 5, 5, 5},
};

class Landing : public ::testing::TestWithParam<LandingCase> {};

TEST_P(Landing, HighBytesInTheArea)
{
    const LandingCase &c = GetParam();
    EXPECT_EQ(hyperspaceHighX(c.random), c.expectHighX);
    EXPECT_EQ(hyperspaceHighY(c.random), c.expectHighY);
}

INSTANTIATE_TEST_SUITE_P(Table, Landing, ::testing::ValuesIn(LANDING_CASES),
                         caseId);

// The low bytes of the position survive the jump; over many jumps the landing area's
// ends are all reached: screen x 96..927, y 224..799.
TEST(Hyperspace, LandsWithTheOldLowBytes)
{
    Game g = quietGame(7);
    int minX = WORLD_W, maxX = 0, minY = WORLD_H, maxY = 0;
    for (int j = 0; j < 400; ++j) {
        g.ship.state = ShipState::Alive;
        g.ships = 3;
        g.ship.x = (g.ship.x & ~0xFF) | 0xF8;
        g.ship.y = (g.ship.y & ~0xFF) | 0x07;
        play(g, KEY_HYPERSPACE);
        play(g, 0, HYPERSPACE_FRAMES);
        ASSERT_NE(g.ship.state, ShipState::Hyperspace);
        EXPECT_EQ(g.ship.x & 0xFF, 0xF8);
        EXPECT_EQ(g.ship.y & 0xFF, 0x07);
        minX = std::min(minX, g.ship.x / 8);
        maxX = std::max(maxX, g.ship.x / 8);
        minY = std::min(minY, g.ship.y / 8 + 128);
        maxY = std::max(maxY, g.ship.y / 8 + 128);
    }
    EXPECT_EQ(minX, 3 * 32 + 31);
    EXPECT_EQ(maxX, 28 * 32 + 31);
    EXPECT_EQ(minY, 3 * 32 + 128);
    EXPECT_EQ(maxY, 20 * 32 + 128);
}

// --- Respawn ----------------------------------------------------------------------------

struct RespawnCase {
    const char *id;
    int blockerX;      // a still asteroid here (eighths), or -1
    int blockerY;
    bool exploding;    // the asteroid is an explosion
    bool saucer;       // a saucer about when the ship is lost
    bool appears;      // the next ship appears 18 frames after the debris
};

// The box of screen x and y 384..639 is eighths x 3072..5119, y 2048..4095.
const RespawnCase RESPAWN_CASES[] = {
    {"clear_centre", -1, 0, false, false, true},
    {"asteroid_in_the_middle", 4192, 3168, false, false, false},
    {"explosion_in_the_middle", 4192, 3168, true, false, false},
    {"asteroid_on_the_left_edge_of_the_box", 3072, 3168, false, false, false},
    {"asteroid_just_left_of_the_box", 3064, 3168, false, false, true},
    {"asteroid_on_the_right_edge_of_the_box", 5119, 3168, false, false, false},
    {"asteroid_just_right_of_the_box", 5120, 3168, false, false, true},
    {"asteroid_on_the_top_edge_of_the_box", 4192, 4095, false, false, false},
    {"asteroid_just_above_the_box", 4192, 4096, false, false, true},
    {"saucer_removed", -1, 0, false, true, true},
};

class Respawn : public ::testing::TestWithParam<RespawnCase> {};

// The debris is drawn for 192 frames; two frames later any saucer is gone (its timer
// reloaded), sixteen more and the ship appears if the centre is clear.
TEST_P(Respawn, WaitsForAClearCentre)
{
    const RespawnCase &c = GetParam();
    Game g = quietGame();
    g.ship.dir = 40;
    g.saucerReload = 77;
    loseShip(g);
    ASSERT_EQ(g.ship.state, ShipState::Exploding);
    int blocker = c.blockerX >= 0 ? putAsteroid(g, SMALL, c.blockerX, c.blockerY) : -1;
    if (blocker >= 0 && c.exploding) {
        g.asteroids[blocker].exploding = true;
        g.asteroids[blocker].timer = NEVER;
    }
    if (c.saucer)
        putSaucer(g, false, 100, 100);
    play(g, 0, SHIP_DEBRIS_FRAMES - 1);
    EXPECT_EQ(g.ship.state, ShipState::Exploding);
    play(g, 0, RESPAWN_SAUCER_FRAMES - 1);
    EXPECT_EQ(g.saucer.state == SaucerState::Flying, c.saucer);
    play(g, 0);
    EXPECT_EQ(g.saucer.state, SaucerState::None);
    if (c.saucer) {
        EXPECT_EQ(g.saucerTimer, 77);
    }
    play(g, 0, RESPAWN_WAIT_FRAMES - RESPAWN_SAUCER_FRAMES - 1);
    EXPECT_EQ(g.ship.state, ShipState::Waiting);
    play(g, 0);
    EXPECT_EQ(g.ship.state == ShipState::Alive, c.appears);
    if (!c.appears) {
        play(g, 0, 100);
        EXPECT_EQ(g.ship.state, ShipState::Waiting);
        if (blocker >= 0)
            g.asteroids[blocker] = Asteroid{};
        play(g, 0);
    }
    ASSERT_EQ(g.ship.state, ShipState::Alive);
    EXPECT_EQ(g.ship.x, SHIP_START_X);
    EXPECT_EQ(g.ship.y, SHIP_START_Y);
    EXPECT_EQ(g.ship.x / 8, 524);
    EXPECT_EQ(g.ship.y / 8 + 128, 524);
    EXPECT_EQ(g.ship.vx, 0);
    EXPECT_EQ(g.ship.vy, 0);
    EXPECT_EQ(g.ship.dir, 40);   // never reset
}

INSTANTIATE_TEST_SUITE_P(Table, Respawn, ::testing::ValuesIn(RESPAWN_CASES),
                         caseId);

} // namespace
