// field_rules_test.cpp -- asteroids and waves, collisions, points, the saucer, game over
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

template <typename Case>
std::string caseId(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.id;
}

// --- Asteroids --------------------------------------------------------------------------

struct ChildCase {
    const char *id;
    int parent;
    int random;
    int expect;
};

// Parent plus a random -16..15; -5..-1 becomes -6, 0..5 becomes 6; at most 31 either way.
const ChildCase CHILD_CASES[] = {
    {"plain_sum", 10, -3, 7},          {"low_negative_to_minus_6", 0, -5, -6},
    {"minus_one_to_minus_6", 4, -5, -6}, {"zero_to_6", 16, -16, 6},
    {"five_to_6", 0, 5, 6},            {"six_stays", 0, 6, 6},
    {"minus_six_stays", 10, -16, -6},  {"clamped_high", 31, 15, 31},
    {"clamped_low", -31, -16, -31},    {"edge_31", 16, 15, 31},
};

class ChildVelocity : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ChildVelocity, KeepsClearOfMinusFiveToFive)
{
    EXPECT_EQ(childVelocity(GetParam().parent, GetParam().random), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Table, ChildVelocity, ::testing::ValuesIn(CHILD_CASES), caseId<ChildCase>);

struct BreakCase {
    const char *id;
    int size;
    int children;
    int others;        // asteroids already on the field elsewhere
};

const BreakCase BREAK_CASES[] = {
    {"large_to_two_medium", LARGE, 2, 0},
    {"medium_to_two_small", MEDIUM, 2, 0},
    {"small_to_none", SMALL, 0, 0},
    {"two_slots_left", LARGE, 2, 24},
    {"one_slot_left", LARGE, 1, 25},
    {"no_slot_left", MEDIUM, 0, 26},
};

class Break : public ::testing::TestWithParam<BreakCase> {};

// A hit asteroid explodes for 37 frames where it was; its children start there, one size
// smaller, as far as the 27 slots allow, each axis 6..31 eighths per frame.
TEST_P(Break, SplitsIntoChildrenThatFindASlot)
{
    const BreakCase &c = GetParam();
    Game g = quietGame(c.size * 100 + c.others);
    for (int i = 0; i < c.others; ++i)
        putAsteroid(g, SMALL, 100 * i, 0);
    int hit = putAsteroid(g, c.size, 2000, 1000, 9, -12);
    putShipShot(g, 2000 + 9, 1000 - 12);
    play(g, 0);
    const Asteroid &parent = g.asteroids[hit];
    ASSERT_TRUE(parent.exploding);
    EXPECT_EQ(asteroidsOnField(g), c.others + 1 + c.children);
    int children = 0;
    for (int i = 0; i < MAX_ASTEROIDS; ++i) {
        const Asteroid &a = g.asteroids[i];
        if (!a.used || a.exploding || i == hit || a.x != 2009 || a.y != 988)
            continue;   // children start where the parent was hit
        EXPECT_EQ(a.size, c.size + 1);
        children += 1;
        EXPECT_GE(std::abs(a.vx), 6);
        EXPECT_LE(std::abs(a.vx), 31);
        EXPECT_GE(std::abs(a.vy), 6);
        EXPECT_LE(std::abs(a.vy), 31);
        EXPECT_LE(std::abs(a.vx - 9), 16 + 6);
        EXPECT_LE(std::abs(a.vy + 12), 16 + 6);
    }
    EXPECT_EQ(children, c.children);
    play(g, 0, EXPLOSION_FRAMES - 1);
    EXPECT_TRUE(g.asteroids[hit].exploding);
    play(g, 0);
    EXPECT_FALSE(g.asteroids[hit].used);
}

INSTANTIATE_TEST_SUITE_P(Table, Break, ::testing::ValuesIn(BREAK_CASES), caseId<BreakCase>);

// --- Waves ------------------------------------------------------------------------------

// Waves of 4, 6, 8, 10, then 11 large asteroids, from the left or the bottom edge at 6 to
// 16 eighths per frame on each axis.  Every later wave loads the saucer timer with 127.
TEST(Waves, FourSixEightTenThenEleven)
{
    const int expected[] = {4, 6, 8, 10, 11, 11};
    Game g;
    gameInit(g, 5);
    while (g.phase != Phase::Playing)
        gameStep(g, 0);
    for (int w = 0; w < 6; ++w) {
        ASSERT_EQ(g.wave, w + 1);
        EXPECT_EQ(asteroidsOnField(g), expected[w]) << "wave " << w + 1;
        EXPECT_EQ(g.games.back().wave, w + 1);
        for (const Asteroid &a : g.asteroids) {
            if (!a.used)
                continue;
            EXPECT_EQ(a.size, LARGE);
            EXPECT_GE(std::abs(a.vx), 6);
            EXPECT_LE(std::abs(a.vx), 16);
            EXPECT_GE(std::abs(a.vy), 6);
            EXPECT_LE(std::abs(a.vy), 16);
            if (w > 0) {
                EXPECT_TRUE(a.x == 0 || a.y == 0) << a.x << "," << a.y;
            }
        }
        if (w > 0) {
            EXPECT_EQ(g.saucerTimer, SAUCER_WAVE_TIMER);
        }
        for (Asteroid &a : g.asteroids)
            a = Asteroid{};
        g.ship.state = ShipState::Hyperspace;   // out of the way of the next wave
        g.ship.timer = NEVER;
        int frames = 0;
        while (g.wave == w + 1 && frames < 1000) {
            play(g, 0);
            frames += 1;
        }
        EXPECT_EQ(frames, WAVE_DELAY + 1);   // one frame to see the field empty, then 127
    }
}

// The next wave comes 127 frames after the last explosion has ended, and not while a
// saucer is about.
TEST(Waves, ComeAHundredTwentySevenFramesAfterTheLastExplosion)
{
    for (bool saucer : {false, true}) {
        Game g = quietGame(17);
        g.waveTimer = -1;
        int last = putAsteroid(g, SMALL, 1000, 5000);
        putShipShot(g, 1000, 5000);
        play(g, 0);
        ASSERT_TRUE(g.asteroids[last].exploding);
        if (saucer)
            putSaucer(g, true, 6000, 500);
        int cleared = 0;
        while (asteroidsOnField(g) > 0) {
            play(g, 0);
            cleared += 1;
        }
        EXPECT_EQ(cleared, EXPLOSION_FRAMES);
        int wait = 0;
        while (asteroidsOnField(g) == 0 && wait < 400) {
            if (saucer && wait == 300)
                g.saucer = Saucer{};
            play(g, 0);
            wait += 1;
        }
        EXPECT_EQ(wait, saucer ? 301 : WAVE_DELAY) << (saucer ? "with saucer" : "without");
        EXPECT_EQ(g.wave, 2);
    }
}

// --- Collisions -------------------------------------------------------------------------

struct OctagonCase {
    const char *id;
    int dx, dy;       // difference of the centres in eighths
    int r;            // radius in quarter units
    bool hit;
};

// Per axis d = |difference| / 2; a hit when both are at most R and their sum below 1.5 R.
const OctagonCase OCTAGON_CASES[] = {
    {"on_the_x_edge", 264, 0, 132, true},
    {"odd_eighth_rounds_down", 265, 0, 132, true},
    {"past_the_x_edge", 266, 0, 132, false},
    {"past_the_y_edge_negative", 0, -266, 132, false},
    {"on_the_y_edge_negative", 0, -265, 132, true},
    {"corner_inside", 264, 130, 132, true},       // 132 + 65 = 197 < 198
    {"corner_on_the_cut", 264, 132, 132, false},  // 132 + 66 = 198
    {"diagonal_inside", 196, 196, 132, true},     // 98 + 98 = 196
    {"diagonal_on_the_cut", 198, 198, 132, false},
    {"small_radius_cut", 56, 26, 42, true},       // 28 + 13 = 41 < 63
    {"small_radius_edge", 85, 0, 42, true},
    {"small_radius_past", 86, 0, 42, false},
    {"same_place", 0, 0, 42, true},
};

class Octagon : public ::testing::TestWithParam<OctagonCase> {};

TEST_P(Octagon, HitsInsideOnly)
{
    const OctagonCase &c = GetParam();
    EXPECT_EQ(collides(4000 + c.dx, 3000 + c.dy, 4000, 3000, c.r), c.hit);
    EXPECT_EQ(collides(4000, 3000, 4000 + c.dx, 3000 + c.dy, c.r), c.hit);
}

INSTANTIATE_TEST_SUITE_P(Table, Octagon, ::testing::ValuesIn(OCTAGON_CASES), caseId<OctagonCase>);

enum Kind { SHIP_SHOT, SHIP, SMALL_SAUCER, LARGE_SAUCER, LARGE_AST, MEDIUM_AST, SMALL_AST };
const char *const KIND_NAMES[] = {"shot", "ship", "small_saucer", "large_saucer", "large", "medium", "small"};

struct PairCase {
    std::string id;
    Kind mover;
    Kind struck;
    int dx, dy;       // the mover's offset from the struck object, eighths
    bool hit;
};

// The radii of the game's table, quarter units: mover against what it strikes.
struct Radius {
    Kind mover;
    Kind struck;
    int r;
};
const Radius RADII[] = {
    {SHIP_SHOT, LARGE_AST, 132},   {SHIP_SHOT, MEDIUM_AST, 72},    {SHIP_SHOT, SMALL_AST, 42},
    {SHIP_SHOT, SHIP, 42},         {SHIP_SHOT, SMALL_SAUCER, 42},  {SHIP_SHOT, LARGE_SAUCER, 72},
    {SHIP, LARGE_AST, 160},        {SHIP, MEDIUM_AST, 100},        {SHIP, SMALL_AST, 70},
    {SMALL_SAUCER, LARGE_AST, 151}, {SMALL_SAUCER, MEDIUM_AST, 91}, {SMALL_SAUCER, SMALL_AST, 61},
    {SMALL_SAUCER, SHIP, 61},
    {LARGE_SAUCER, LARGE_AST, 169}, {LARGE_SAUCER, MEDIUM_AST, 109}, {LARGE_SAUCER, SMALL_AST, 79},
    {LARGE_SAUCER, SHIP, 79},
};

std::vector<PairCase> pairCases()
{
    std::vector<PairCase> cases;
    for (const Radius &r : RADII) {
        std::string name = std::string(KIND_NAMES[r.mover]) + "_vs_" + KIND_NAMES[r.struck];
        cases.push_back({name + "_x_edge", r.mover, r.struck, 2 * r.r + 1, 0, true});
        cases.push_back({name + "_x_past", r.mover, r.struck, 2 * r.r + 2, 0, false});
        cases.push_back({name + "_y_edge", r.mover, r.struck, 0, -(2 * r.r + 1), true});
        cases.push_back({name + "_y_past", r.mover, r.struck, 0, -(2 * r.r + 2), false});
    }
    return cases;
}

constexpr int PX = 4000;
constexpr int PY = 3000;

void place(Game &g, Kind k, int x, int y)
{
    switch (k) {
    case SHIP_SHOT:
        putShipShot(g, x, y);
        break;
    case SHIP:
        g.ship.state = ShipState::Alive;
        g.ship.x = x;
        g.ship.y = y;
        break;
    case SMALL_SAUCER:
    case LARGE_SAUCER:
        putSaucer(g, k == SMALL_SAUCER, x, y);
        break;
    default:
        putAsteroid(g, k - LARGE_AST, x, y);
    }
}

bool wasStruck(const Game &g, Kind k)
{
    switch (k) {
    case SHIP:
        return g.ship.state == ShipState::Exploding;
    case SMALL_SAUCER:
    case LARGE_SAUCER:
        return g.saucer.state != SaucerState::Flying;
    default:
        for (const Asteroid &a : g.asteroids)
            if (a.used && a.exploding)
                return true;
        return false;
    }
}

class Pair : public ::testing::TestWithParam<PairCase> {};

// Every pair of the radius table, placed on the edge of its octagon and one step past.
TEST_P(Pair, CollidesOnTheEdgeAndNotPast)
{
    const PairCase &c = GetParam();
    Game g = quietGame();
    g.ship.state = ShipState::Hyperspace;   // out of play unless placed
    g.ship.timer = NEVER;
    place(g, c.struck, PX, PY);
    place(g, c.mover, PX + c.dx, PY + c.dy);
    play(g, 0);
    EXPECT_EQ(wasStruck(g, c.struck), c.hit);
    if (c.mover == SHIP_SHOT) {
        EXPECT_EQ(g.shipShots[0].used, !c.hit);   // a shot that hits is gone
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Pair, ::testing::ValuesIn(pairCases()), caseId<PairCase>);

// Centres on opposite sides of the wrap are far apart.
TEST(Collision, NotAcrossTheWrap)
{
    Game g = quietGame();
    int a = putAsteroid(g, LARGE, 10, 3000);
    putShipShot(g, WORLD_W - 10, 3000);
    play(g, 0);
    EXPECT_FALSE(g.asteroids[a].exploding);
}

// --- Points and the extra ship --------------------------------------------------------

struct PointsCase {
    const char *id;
    Kind hitter;       // SHIP_SHOT, SHIP, or a saucer (then it is the saucer's doing)
    Kind target;
    bool saucerShot;   // the hitter is a shot of the saucer's
    int points;
};

const PointsCase POINTS_CASES[] = {
    {"shot_large", SHIP_SHOT, LARGE_AST, false, 20},
    {"shot_medium", SHIP_SHOT, MEDIUM_AST, false, 50},
    {"shot_small", SHIP_SHOT, SMALL_AST, false, 100},
    {"shot_large_saucer", SHIP_SHOT, LARGE_SAUCER, false, 200},
    {"shot_small_saucer", SHIP_SHOT, SMALL_SAUCER, false, 1000},
    {"ship_rams_medium", SHIP, MEDIUM_AST, false, 50},
    {"ship_rams_small_saucer", SHIP, SMALL_SAUCER, false, 1000},
    {"saucer_shot_breaks_large", SHIP_SHOT, LARGE_AST, true, 0},
    {"saucer_rams_small", LARGE_SAUCER, SMALL_AST, false, 0},
};

class Points : public ::testing::TestWithParam<PointsCase> {};

TEST_P(Points, ScoreOnlyForTheShip)
{
    const PointsCase &c = GetParam();
    Game g = quietGame();
    if (c.hitter != SHIP) {
        g.ship.state = ShipState::Hyperspace;
        g.ship.timer = NEVER;
    }
    if (c.target == SHIP || c.hitter == SHIP || c.target == SMALL_SAUCER || c.target == LARGE_SAUCER) {
        place(g, c.target, PX + 40, PY);
        place(g, c.hitter, PX, PY);
    } else {
        place(g, c.target, PX, PY);
        if (c.saucerShot)
            g.saucerShots[0] = Shot{true, PX, PY, 0, 0, SHOT_TIMER};
        else
            place(g, c.hitter, PX, PY);
    }
    play(g, 0);
    ASSERT_TRUE(wasStruck(g, c.target));
    EXPECT_EQ(g.score, c.points);
    EXPECT_EQ(g.games.back().score, c.points);
    const GameStats &s = g.games.back();
    int counted = s.asteroids[0] + s.asteroids[1] + s.asteroids[2] + s.saucers[0] + s.saucers[1];
    EXPECT_EQ(counted, c.points > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Points, ::testing::ValuesIn(POINTS_CASES), caseId<PointsCase>);

struct ExtraCase {
    const char *id;
    int scoreBefore;
    int extraShips;
};

// A small asteroid (100 points) at each score.
const ExtraCase EXTRA_CASES[] = {
    {"crossing_10000", 9980, 1},
    {"landing_on_10000", 9900, 1},
    {"short_of_10000", 9800, 0},
    {"crossing_20000", 19950, 1},
    {"just_past_10000", 10000, 0},
};

class ExtraShip : public ::testing::TestWithParam<ExtraCase> {};

TEST_P(ExtraShip, EveryTenThousandPoints)
{
    const ExtraCase &c = GetParam();
    Game g = quietGame();
    g.score = c.scoreBefore;
    g.nextExtraShip = (c.scoreBefore / EXTRA_SHIP_POINTS + 1) * EXTRA_SHIP_POINTS;
    if (c.scoreBefore % EXTRA_SHIP_POINTS == 0)
        g.nextExtraShip = c.scoreBefore + EXTRA_SHIP_POINTS;
    putAsteroid(g, SMALL, PX, PY);
    putShipShot(g, PX, PY);
    play(g, 0);
    EXPECT_EQ(g.score, c.scoreBefore + 100);
    EXPECT_EQ(g.ships, START_SHIPS + c.extraShips);
    EXPECT_EQ((g.events & EVENT_EXTRA_SHIP) != 0, c.extraShips > 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ExtraShip, ::testing::ValuesIn(EXTRA_CASES), caseId<ExtraCase>);

// --- The saucer -------------------------------------------------------------------------

// Plays until a saucer is in flight; returns the frames it took, or -1.
int untilSaucer(Game &g, int limit)
{
    for (int i = 1; i <= limit; ++i) {
        play(g, 0);
        if (g.saucer.state == SaucerState::Flying)
            return i;
    }
    return -1;
}

// The saucer in flight leaves through the edge it is flying towards.
void sendSaucerOff(Game &g)
{
    g.saucer.x = g.saucer.vx > 0 ? WORLD_W - 1 : 0;
    play(g, 0);
    ASSERT_EQ(g.saucer.state, SaucerState::None);
}

// 146 ticks of 4 frames from the first ship; each saucer after that reloads 6 ticks less,
// down to 32.
TEST(Saucer, TimerStartsAt146AndReloadsShorter)
{
    Game g;
    gameInit(g, 11);
    while (g.phase != Phase::Playing)
        gameStep(g, 0);
    for (Asteroid &a : g.asteroids)
        a = Asteroid{};
    g.waveTimer = NEVER;
    int frames = untilSaucer(g, 1000) + 1;   // the frame the ship appeared in counts
    EXPECT_GT(frames, 4 * 145);
    EXPECT_LE(frames, 4 * 146);
    for (int k = 1; k <= 22; ++k) {
        sendSaucerOff(g);
        EXPECT_EQ(g.saucerTimer, std::max(32, 146 - 6 * k)) << "after saucer " << k;
        g.saucerTimer = 1;
        ASSERT_GT(untilSaucer(g, 8), 0);
    }
}

// While the ship is out of play the timer stands still and no saucer comes.
TEST(Saucer, OnlyWhileTheShipIsAlive)
{
    Game g = quietGame();
    g.saucerTimer = 3;
    g.ship.state = ShipState::Hyperspace;
    g.ship.timer = NEVER;
    play(g, 0, 100);
    EXPECT_EQ(g.saucer.state, SaucerState::None);
    EXPECT_EQ(g.saucerTimer, 3);
}

// The first three of a game are large, all are small from 30,000 points, and otherwise
// small ones grow likelier as the reload shrinks.
TEST(Saucer, Sizes)
{
    Game g = quietGame(23);
    auto launch = [&](int reload) {
        g.saucerReload = reload;
        g.saucerTimer = 1;
        EXPECT_GT(untilSaucer(g, 8), 0);
        bool small = g.saucer.small;
        g.saucer = Saucer{};
        return small;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(launch(SAUCER_FIRST_TIMER)) << "saucer " << i + 1;
    int smallAtLongReload = 0;
    int smallAtShortReload = 0;
    for (int i = 0; i < 400; ++i) {
        smallAtLongReload += launch(140) ? 1 : 0;
        smallAtShortReload += launch(SAUCER_RELOAD_MIN) ? 1 : 0;
    }
    EXPECT_GT(smallAtLongReload, 40);
    EXPECT_GT(smallAtShortReload, smallAtLongReload + 100);
    g.score = SAUCER_ALL_SMALL_SCORE;
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(launch(SAUCER_FIRST_TIMER));
}

// Across at 2 units per frame from its side, a vertical speed of -2, 0 or +2 units picked
// every 128 frames, gone at the far edge.
TEST(Saucer, FlightAcrossTheScreen)
{
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        Game g = quietGame(seed);
        g.saucerTimer = 1;
        ASSERT_GT(untilSaucer(g, 8), 0);
        g.ship.state = ShipState::Hyperspace;   // no ship to shoot at
        g.ship.timer = NEVER;
        int vx = g.saucer.vx;
        EXPECT_EQ(std::abs(vx), SAUCER_SPEED);
        EXPECT_EQ(g.saucer.x, vx > 0 ? 0 : WORLD_W - 1);
        int frames = 0;
        int lastVy = g.saucer.vy;
        while (g.saucer.state == SaucerState::Flying) {
            int x = g.saucer.x;
            play(g, 0);
            frames += 1;
            if (g.saucer.state != SaucerState::Flying)
                break;
            EXPECT_EQ(g.saucer.x - x, vx);
            EXPECT_TRUE(g.saucer.vy == -16 || g.saucer.vy == 0 || g.saucer.vy == 16);
            if (g.saucer.vy != lastVy) {
                EXPECT_EQ(frames % SAUCER_COURSE_FRAMES, 0) << "course changed at " << frames;
            }
            lastVy = g.saucer.vy;
        }
        EXPECT_EQ(frames, WORLD_W / SAUCER_SPEED);
    }
}

// The first shot soon after it appears, then one every 40 frames.
TEST(Saucer, FiresEveryFortyFrames)
{
    Game g = quietGame(31);
    g.saucerTimer = 1;
    ASSERT_GT(untilSaucer(g, 8), 0);
    std::vector<int> shotFrames;
    for (int f = 1; f <= 200 && g.saucer.state == SaucerState::Flying; ++f) {
        play(g, 0);
        if (shotsInFlight(g.saucerShots, MAX_SAUCER_SHOTS) > 0)
            shotFrames.push_back(f);
        g.saucerShots[0] = Shot{};   // taken away before they can reach anything
        g.saucerShots[1] = Shot{};
    }
    ASSERT_GE(shotFrames.size(), 4u);
    EXPECT_LE(shotFrames[0], 20);
    for (std::size_t i = 1; i < shotFrames.size(); ++i)
        EXPECT_EQ(shotFrames[i] - shotFrames[i - 1], SAUCER_FIRE_FRAMES);
}

struct AimCase {
    const char *id;
    bool small;
    int saucerX, saucerY;
    int shipX, shipY;
    int score;
    double maxError;     // degrees; 180: anywhere
    double usedError;    // the spread reaches at least this far
};

// The direction table is whole-numbered, so a shot's flight is off its direction by up to
// about a degree and a half on top of the aim.
constexpr double ROUNDING = 1.6;

const AimCase AIM_CASES[] = {
    {"small_aims_within_22_5", true, 1000, 1000, 4192, 3168, 0, 22.5, 15},
    {"small_aims_upwards", true, 4192, 200, 4192, 3168, 0, 22.5, 15},
    {"small_aims_through_the_wrap", true, 300, 3000, 7800, 3500, 0, 22.5, 15},
    {"small_sharper_from_35000", true, 1000, 1000, 4192, 3168, SAUCER_SHARP_AIM_SCORE, 11.25, 7},
    {"large_fires_anywhere", false, 1000, 1000, 4192, 3168, 0, 180, 150},
};

class SaucerAim : public ::testing::TestWithParam<AimCase> {};

TEST_P(SaucerAim, ShotsGoWhereTheyShould)
{
    const AimCase &c = GetParam();
    Game g = quietGame(41);
    g.score = c.score;
    g.ship.x = c.shipX;
    g.ship.y = c.shipY;
    putSaucer(g, c.small, c.saucerX, c.saucerY);
    int dx = c.shipX - c.saucerX;
    if (dx > WORLD_W / 2)
        dx -= WORLD_W;
    double toShip = angleOf(dx, c.shipY - c.saucerY);
    double worst = 0;
    for (int i = 0; i < 300; ++i) {
        g.saucer.fireTimer = 1;
        play(g, 0);
        const Shot &s = g.saucerShots[0];
        ASSERT_TRUE(s.used);
        double error = angleBetween(angleOf(s.vx, s.vy), toShip);
        EXPECT_LE(error, c.maxError + ROUNDING);
        worst = std::max(worst, error);
        g.saucerShots[0] = Shot{};
    }
    EXPECT_GE(worst, c.usedError);
}

INSTANTIATE_TEST_SUITE_P(Table, SaucerAim, ::testing::ValuesIn(AIM_CASES), caseId<AimCase>);

// --- Game over and the next game ----------------------------------------------------

TEST(GameFlow, GameOverThenTheNextGameStartsByItself)
{
    Game g = quietGame(51);
    putAsteroid(g, SMALL, PX, PY);
    putShipShot(g, PX, PY);
    play(g, 0);
    ASSERT_EQ(g.score, 100);
    for (int ship = 0; ship < START_SHIPS; ++ship) {
        while (g.ship.state != ShipState::Alive)
            play(g, 0);
        loseShip(g);
        EXPECT_EQ(g.ships, START_SHIPS - 1 - ship);
    }
    play(g, 0, SHIP_DEBRIS_FRAMES);
    ASSERT_EQ(g.phase, Phase::GameOver);
    EXPECT_EQ(g.games.size(), 1u);
    EXPECT_EQ(g.games[0].shipsLost, 3);
    int frames = 0;
    while (g.games.size() == 1 && frames < 2000) {
        play(g, 0);
        frames += 1;
    }
    EXPECT_GT(frames, 60);   // "GAME OVER" stays a while
    ASSERT_EQ(g.games.size(), 2u);
    EXPECT_TRUE(g.events & EVENT_NEW_GAME);
    EXPECT_EQ(g.phase, Phase::PlayerText);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.ships, START_SHIPS);
    EXPECT_EQ(g.highScore, 100);
    EXPECT_EQ(g.games[0].score, 100);
    EXPECT_EQ(g.games[1].number, 2);

    int text = 1;
    while (g.phase == Phase::PlayerText) {
        play(g, 0);
        text += 1;
    }
    EXPECT_EQ(text, PLAYER_TEXT_FRAMES + 1);   // "PLAYER 1" for 128 frames, then play
    EXPECT_EQ(g.wave, 1);
    EXPECT_EQ(asteroidsOnField(g), 4);
    EXPECT_EQ(g.ship.state, ShipState::Alive);
    EXPECT_EQ(g.ship.dir, 0);   // a game's first ship faces +x
}

} // namespace
