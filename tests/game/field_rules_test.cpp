// field_rules_test.cpp -- asteroids and waves, collisions, points, the saucer, game over
#include "game_fixture.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using game::Asteroid, game::EVENT_ASTEROID, game::EVENT_EXTRA_SHIP, game::EVENT_NEW_GAME,
      game::EXPLOSION_FRAMES, game::EXTRA_SHIP_POINTS, game::Game, game::GameStats, game::LARGE,
      game::MAX_SAUCER_SHOTS, game::MEDIUM, game::PLAYER_TEXT_FRAMES, game::Phase,
      game::SAUCER_ALL_SMALL_SCORE, game::SAUCER_COURSE_FRAMES, game::SAUCER_FIRE_FRAMES,
      game::SAUCER_FIRST_TIMER, game::SAUCER_HIT_TICKS, game::SAUCER_LARGE_FIRST_SHOT,
      game::SAUCER_RELOAD_MIN, game::SAUCER_RELOAD_STEP, game::SAUCER_RETRY_TICKS,
      game::SAUCER_SHARP_AIM_SCORE, game::SAUCER_SPEED, game::SAUCER_WAVE_TIMER,
      game::SHIP_DEBRIS_FRAMES, game::SHOT_TIMER, game::SMALL, game::START_SHIPS, game::Saucer,
      game::SaucerState, game::ShipState, game::Shot, game::WAVE_DELAY, game::WORLD_H,
      game::WORLD_W, game::asteroidsOnField, game::childVelocity, game::collides, game::cosOf,
      game::directionTo, game::gameInit, game::gameStep, game::saucerAim, game::saucerIsSmall,
      game::saucerMayCome, game::sinOf;

namespace {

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
    {"wave_lowest", 0, -16, -16},      {"wave_highest", 0, 15, 15},
    {"wave_minus_6_from_minus_1", 0, -1, -6},
};

class ChildVelocity : public ::testing::TestWithParam<ChildCase> {};

TEST_P(ChildVelocity, KeepsClearOfMinusFiveToFive)
{
    EXPECT_EQ(childVelocity(GetParam().parent, GetParam().random), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(Table, ChildVelocity, ::testing::ValuesIn(CHILD_CASES), caseId);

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
// smaller, in the highest free slots, as far as the 27 slots allow, each axis 6..31
// eighths per frame.  The first child's x and the second child's y are moved apart: their
// low bytes XORed with twice the low 5 bits of that axis's velocity.
TEST_P(Break, SplitsIntoChildrenThatFindASlot)
{
    const BreakCase &c = GetParam();
    Game g = quietGame(c.size * 100 + c.others);
    for (int i = 0; i < c.others; ++i)
        putAsteroid(g, SMALL, 100 * i, 0);
    int hit = putAsteroid(g, c.size, 2000, 1000, 9, -12);
    putShipShot(g, 2000, 1000);
    play(g, 0);
    const Asteroid &parent = g.asteroids[hit];
    ASSERT_TRUE(parent.exploding);
    EXPECT_EQ(parent.x, 2000);   // hit where the list showed it
    EXPECT_EQ(parent.y, 1000);
    EXPECT_EQ(asteroidsOnField(g), c.others + 1 + c.children);
    for (int k = 0; k < c.children; ++k) {
        const Asteroid &a = g.asteroids[MAX_ASTEROIDS - 1 - k];
        ASSERT_TRUE(a.used && !a.exploding) << "child " << k;
        EXPECT_EQ(a.size, c.size + 1);
        int startX = a.x - a.vx;   // the children moved once in the frame they were made
        int startY = a.y - a.vy;
        EXPECT_EQ(startX, k == 0 ? 2000 ^ 2 * (a.vx & 31) : 2000) << "child " << k;
        EXPECT_EQ(startY, k == 1 ? 1000 ^ 2 * (a.vy & 31) : 1000) << "child " << k;
        EXPECT_GE(std::abs(a.vx), 6);
        EXPECT_LE(std::abs(a.vx), 31);
        EXPECT_GE(std::abs(a.vy), 6);
        EXPECT_LE(std::abs(a.vy), 31);
        EXPECT_LE(std::abs(a.vx - 9), 16 + 6);
        EXPECT_LE(std::abs(a.vy + 12), 16 + 6);
    }
    play(g, 0, EXPLOSION_FRAMES - 1);
    EXPECT_TRUE(g.asteroids[hit].exploding);
    play(g, 0);
    EXPECT_FALSE(g.asteroids[hit].used);
}

INSTANTIATE_TEST_SUITE_P(Table, Break, ::testing::ValuesIn(BREAK_CASES), caseId);

// --- Waves ------------------------------------------------------------------------------

// Waves of 4, 6, 8, 10, then 11 large asteroids, from the left edge (y high byte 0..23)
// or the bottom edge, at 6 to 15 eighths per frame on each axis either way (-16 too).
// Every wave, the first included, loads the saucer timer with 127.
TEST(Waves, FourSixEightTenThenEleven)
{
    const int expected[] = {4, 6, 8, 10, 11, 11};
    std::set<int> speeds;
    int leftEdge = 0;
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
            for (int v : {a.vx, a.vy}) {
                EXPECT_TRUE((v >= -16 && v <= -6) || (v >= 6 && v <= 15)) << v;
                speeds.insert(v);
            }
            // The first wave has moved once with the first frame of play; later ones not.
            int x = w == 0 ? (a.x - a.vx + WORLD_W) % WORLD_W : a.x;
            int y = w == 0 ? (a.y - a.vy + WORLD_H) % WORLD_H : a.y;
            EXPECT_TRUE((x == 0 && (y & 0xFF) == 0 && y >> 8 <= 23) || (y == 0 && (x & 0xFF) == 0))
                << x << "," << y;
            leftEdge += x == 0 ? 1 : 0;
        }
        EXPECT_GE(g.saucerTimer, SAUCER_WAVE_TIMER - 1);   // one tick may have passed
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
    EXPECT_GT(leftEdge, 5);
    EXPECT_LT(leftEdge, 45);
    EXPECT_TRUE(speeds.count(-16) + speeds.count(-6) + speeds.count(6) > 0);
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

INSTANTIATE_TEST_SUITE_P(Table, Octagon, ::testing::ValuesIn(OCTAGON_CASES), caseId);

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

INSTANTIATE_TEST_SUITE_P(Table, Pair, ::testing::ValuesIn(pairCases()), caseId);

// Centres on opposite sides of the wrap are far apart.
TEST(Collision, NotAcrossTheWrap)
{
    Game g = quietGame();
    int a = putAsteroid(g, LARGE, 10, 3000);
    putShipShot(g, WORLD_W - 10, 3000);
    play(g, 0);
    EXPECT_FALSE(g.asteroids[a].exploding);
}

// The list of a frame shows the shot on the rock it hits: collisions come after the move
// and the drawing, so the explosion (and its event) is in the next frame.
TEST(Collision, HitShownOnTheRockThenTheExplosion)
{
    Game g = quietGame();
    int a = putAsteroid(g, LARGE, 2000, 1000);
    putShipShot(g, 1700, 1000, 100, 0);   // out of reach now, in reach after its move
    play(g, 0);
    EXPECT_TRUE(g.shipShots[0].used);
    EXPECT_EQ(g.shipShots[0].x, 1800);
    EXPECT_FALSE(g.asteroids[a].exploding);
    EXPECT_EQ(g.events & EVENT_ASTEROID, 0);
    play(g, 0);
    EXPECT_FALSE(g.shipShots[0].used);
    EXPECT_TRUE(g.asteroids[a].exploding);
    EXPECT_NE(g.events & EVENT_ASTEROID, 0);
}

struct OrderCase {
    const char *id;
    bool saucerShot;   // the shot is the saucer's, not the ship's
    bool saucer;       // a saucer under the shot
    bool ship;         // the ship under the shot
    int rocks;         // asteroids under the shot, in slots 0 ..
    const char *hit;   // "saucer", "ship" or "rock N"
};

// A mover hits one victim per frame, looked for in the order saucer, ship, asteroids from
// slot 26 down; a saucer's shot never hits the saucer.
const OrderCase ORDER_CASES[] = {
    {"two_rocks_the_higher_slot", false, false, false, 2, "rock 1"},
    {"three_rocks_the_highest_slot", false, false, false, 3, "rock 2"},
    {"saucer_before_rocks", false, true, false, 2, "saucer"},
    {"ship_before_rocks", false, false, true, 2, "ship"},
    {"saucer_before_ship", false, true, true, 0, "saucer"},
    {"saucer_shot_passes_the_saucer", true, true, false, 2, "rock 1"},
    {"saucer_shot_ship_first", true, true, true, 1, "ship"},
};

class CollisionOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CollisionOrder, OneVictimInOrder)
{
    const OrderCase &c = GetParam();
    // The shot at X reaches small rocks at X - 80 and the saucer and the ship at X + 80
    // (eighths); the rocks are out of the saucer's and the ship's own reach.
    constexpr int X = 3000, Y = 2000;
    Game g = quietGame(81);
    g.ship.x = c.ship ? X + 80 : 7000;
    g.ship.y = c.ship ? Y : 5000;
    if (c.saucer)
        putSaucer(g, false, X + 80, Y);
    for (int i = 0; i < c.rocks; ++i)
        putAsteroid(g, SMALL, X - 80, Y);
    Shot s{true, X, Y, 0, 0, SHOT_TIMER};
    if (c.saucerShot)
        g.saucerShots[0] = s;
    else
        g.shipShots[0] = s;
    gameStep(g, 0);
    std::vector<std::string> hits;
    if (c.saucer && g.saucer.state == SaucerState::Exploding)
        hits.push_back("saucer");
    if (c.ship && g.ship.state == ShipState::Exploding)
        hits.push_back("ship");
    for (int i = 0; i < c.rocks; ++i)
        if (g.asteroids[i].exploding)
            hits.push_back("rock " + std::to_string(i));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], c.hit);
    EXPECT_FALSE(c.saucerShot ? g.saucerShots[0].used : g.shipShots[0].used);
}

INSTANTIATE_TEST_SUITE_P(Table, CollisionOrder, ::testing::ValuesIn(ORDER_CASES), caseId);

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

INSTANTIATE_TEST_SUITE_P(Table, Points, ::testing::ValuesIn(POINTS_CASES), caseId);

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

INSTANTIATE_TEST_SUITE_P(Table, ExtraShip, ::testing::ValuesIn(EXTRA_CASES), caseId);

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

// The first wave loads the timer with 127 ticks of 4 frames; each saucer after that
// reloads it with the reload, which dropped by 6 at the saucer's launch, down to 32.
TEST(Saucer, TimerStartsAt127AndReloadsShorter)
{
    Game g;
    gameInit(g, 11);
    while (g.phase != Phase::Playing)
        gameStep(g, 0);
    for (Asteroid &a : g.asteroids)
        a = Asteroid{};
    g.waveTimer = NEVER;
    int frames = untilSaucer(g, 1000) + 1;   // the frame the ship appeared in counts
    EXPECT_GT(frames, 4 * (SAUCER_WAVE_TIMER - 1));
    EXPECT_LE(frames, 4 * SAUCER_WAVE_TIMER);
    EXPECT_EQ(g.saucerReload, SAUCER_FIRST_TIMER - SAUCER_RELOAD_STEP);
    for (int k = 1; k <= 22; ++k) {
        sendSaucerOff(g);
        EXPECT_EQ(g.saucerTimer, std::max(32, 146 - 6 * k)) << "after saucer " << k;
        g.saucerTimer = 1;
        ASSERT_GT(untilSaucer(g, 8), 0);
    }
}

// While the ship is out of play the timers stand still and no saucer comes.
TEST(Saucer, OnlyWhileTheShipIsAlive)
{
    Game g = quietGame();
    g.saucerTimer = 3;
    g.hitTimer = 5;
    g.ship.state = ShipState::Hyperspace;
    g.ship.timer = NEVER;
    play(g, 0, 100);
    EXPECT_EQ(g.saucer.state, SaucerState::None);
    EXPECT_EQ(g.saucerTimer, 3);
    EXPECT_EQ(g.hitTimer, 5);
}

struct GateCase {
    const char *id;
    int wave;
    int hitTimer;      // ticks since the last asteroid hit, counting down
    int asteroids;     // on the field
    int exploding;     // of which explosions
    bool comes;
};

// With no rock hit for 80 ticks the saucer comes; otherwise only while the field holds at
// least one asteroid and fewer than the wave's limit (5 + wave, at most 10), explosions
// counted.
const GateCase GATE_CASES[] = {
    {"no_hits_empty_field", 1, 0, 0, 0, true},
    {"no_hits_full_field", 1, 0, 27, 0, true},
    {"hits_empty_field", 1, 80, 0, 0, false},
    {"hits_one_asteroid", 1, 1, 1, 0, true},
    {"wave_1_five_under_limit", 1, 80, 5, 0, true},
    {"wave_1_six_at_limit", 1, 80, 6, 0, false},
    {"wave_1_explosions_count", 1, 80, 6, 3, false},
    {"before_wave_1_limit_5", 0, 80, 5, 0, false},
    {"wave_4_nine", 4, 80, 9, 0, false},
    {"wave_4_eight", 4, 80, 8, 0, true},
    {"wave_5_nine_under_10", 5, 80, 9, 0, true},
    {"wave_5_ten_at_limit", 5, 80, 10, 0, false},
    {"wave_12_limit_stays_10", 12, 80, 10, 0, false},
    {"wave_12_nine", 12, 80, 9, 0, true},
};

class SaucerGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(SaucerGate, OpensOrRetriesInEighteenTicks)
{
    const GateCase &c = GetParam();
    Game g = quietGame(61);
    g.wave = c.wave;
    g.hitTimer = c.hitTimer;
    for (int i = 0; i < c.asteroids; ++i) {   // along the bottom edge, far from everything
        int slot = putAsteroid(g, SMALL, 300 * i, 0);
        g.asteroids[slot].exploding = i < c.exploding;
        g.asteroids[slot].timer = NEVER;
    }
    EXPECT_EQ(saucerMayCome(g), c.comes);
    while ((g.framesPlayed + 1) % 4 != 0)   // the next frame is a tick
        play(g, 0);
    g.saucerTimer = 1;
    play(g, 0, 4);
    EXPECT_EQ(g.saucer.state == SaucerState::Flying, c.comes);
    if (!c.comes) {
        EXPECT_EQ(g.saucerTimer, SAUCER_RETRY_TICKS);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SaucerGate, ::testing::ValuesIn(GATE_CASES), caseId);

// A player who keeps hitting rocks in a full field meets no saucer; the hit timer runs
// out 80 ticks after the last hit and the next test lets it in.
TEST(SaucerGate, KeptShutByHitsThenOpens)
{
    Game g = quietGame(63);
    g.wave = 1;
    for (int i = 0; i < 8; ++i)
        putAsteroid(g, SMALL, 400 * i, 0);
    g.saucerTimer = 2;
    int hits = 0;
    for (int f = 0; f < 2000; ++f) {
        if (f % 200 == 0) {   // a rock far from the others is hit every 200 frames
            putAsteroid(g, SMALL, 6000, 5000);
            putShipShot(g, 6000, 5000);
            hits += 1;
        }
        play(g, 0);
        ASSERT_EQ(g.saucer.state, SaucerState::None) << "frame " << f;
    }
    ASSERT_EQ(hits, 10);
    ASSERT_GT(g.hitTimer, 0);
    int frames = untilSaucer(g, 4 * (SAUCER_HIT_TICKS + SAUCER_RETRY_TICKS) + 4);
    EXPECT_GT(frames, 4 * (SAUCER_HIT_TICKS - 50));   // the last hit was 200 frames before
}

struct SizeCase {
    const char *id;
    int reload;        // after the launch's drop
    int score;
    int random;        // the random byte
    bool small;
};

// Large while the reload is 128 or more; then small from 30,000 points; otherwise small
// when the random byte is above half the reload.
const SizeCase SIZE_CASES[] = {
    {"first_reload_140", 140, 0, 255, false},
    {"third_reload_128", 128, 0, 255, false},
    {"third_large_even_at_30000", 128, SAUCER_ALL_SMALL_SCORE, 255, false},
    {"fourth_122_byte_61_large", 122, 0, 61, false},
    {"fourth_122_byte_62_small", 122, 0, 62, true},
    {"reload_80_byte_40_large", 80, 0, 40, false},
    {"reload_80_byte_41_small", 80, 0, 41, true},
    {"shortest_32_byte_16_large", 32, 0, 16, false},
    {"shortest_32_byte_17_small", 32, 0, 17, true},
    {"at_30000_always_small", 122, SAUCER_ALL_SMALL_SCORE, 0, true},
    {"below_30000_by_odds", 122, SAUCER_ALL_SMALL_SCORE - 10, 0, false},
};

class SaucerSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SaucerSize, ByReloadScoreAndRandomByte)
{
    const SizeCase &c = GetParam();
    EXPECT_EQ(saucerIsSmall(c.reload, c.score, c.random), c.small);
}

INSTANTIATE_TEST_SUITE_P(Table, SaucerSize, ::testing::ValuesIn(SIZE_CASES), caseId);

// In play: the first three saucers of a game are large, the fourth is small about 3 times
// in 4, the shortest reload small about 15 times in 16.
TEST(SaucerSize, FirstThreeLargeThenByOdds)
{
    Game g = quietGame(23);
    auto launch = [&](int reload) {
        g.saucerReload = reload;
        g.saucerTimer = 1;
        EXPECT_GT(untilSaucer(g, 8), 0);
        bool small = g.saucer.small;
        g.saucer = Saucer{};
        g.saucerShots[0] = Shot{};
        return small;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(launch(g.saucerReload)) << "saucer " << i + 1;
    EXPECT_EQ(g.saucerReload, 128);
    int fourth = 0;
    int shortest = 0;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        fourth += launch(128) ? 1 : 0;
        shortest += launch(SAUCER_RELOAD_MIN) ? 1 : 0;
    }
    EXPECT_NEAR(fourth / double(n), 194 / 256.0, 0.08);
    EXPECT_NEAR(shortest / double(n), 239 / 256.0, 0.06);
}

// Enters at a side edge flying level at 2 units per frame, at a height whose high byte is
// 0..23; the vertical speed of -2, 0 or +2 units changes only on the frame counter's beat
// (0 and 128); gone at the far edge after 512 moves, the launch frame's included.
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
        EXPECT_EQ(g.saucer.x, vx > 0 ? SAUCER_SPEED : WORLD_W - 1 - SAUCER_SPEED);
        EXPECT_EQ(g.saucer.y & 0xFF, 0);
        EXPECT_LE(g.saucer.y >> 8, 23);
        if (g.framesPlayed % 128 != 0) {
            EXPECT_EQ(g.saucer.vy, 0);
        }
        int frames = 1;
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
                EXPECT_EQ(g.framesPlayed % SAUCER_COURSE_FRAMES, 0u) << "course changed at " << frames;
            }
            lastVy = g.saucer.vy;
        }
        EXPECT_EQ(frames, WORLD_W / SAUCER_SPEED);   // counted from the launch frame's move
    }
}

struct FireCase {
    const char *id;
    int score;         // 30,000 and more: small
    int pause;         // frames the ship is away in the middle of the countdown
    int expectFirst;   // frames after the launch frame; 0: in it
};

// The large saucer's first shot 72 frames after it enters, the small one's at once; then
// one every 40 frames.  The countdown stands while the ship is not in play.
const FireCase FIRE_CASES[] = {
    {"large_after_72", 0, 0, SAUCER_LARGE_FIRST_SHOT},
    {"large_waits_for_the_ship", 0, 30, SAUCER_LARGE_FIRST_SHOT + 30},
    {"small_at_once", SAUCER_ALL_SMALL_SCORE, 0, 0},
    {"small_next_waits_for_the_ship", SAUCER_ALL_SMALL_SCORE, 30, 0},
};

class SaucerFire : public ::testing::TestWithParam<FireCase> {};

TEST_P(SaucerFire, FirstShotThenEveryForty)
{
    const FireCase &c = GetParam();
    Game g = quietGame(31);
    g.score = c.score;
    g.saucerReload = c.score >= SAUCER_ALL_SMALL_SCORE ? 60 : 200;
    g.saucerTimer = 1;
    ASSERT_GT(untilSaucer(g, 8), 0);
    ASSERT_EQ(g.saucer.small, c.score >= SAUCER_ALL_SMALL_SCORE);
    std::vector<int> shotFrames;
    for (int f = 0; f <= 240 && g.saucer.state == SaucerState::Flying; ++f) {
        if (f > 0) {
            bool away = f >= 10 && f < 10 + c.pause;
            g.ship.state = away ? ShipState::Hyperspace : ShipState::Alive;
            g.ship.timer = NEVER;
            g.ship.y = (g.saucer.y + WORLD_H / 2) % WORLD_H;   // out of the saucer's way
            play(g, 0);
        }
        if (shotsInFlight(g.saucerShots, MAX_SAUCER_SHOTS) > 0)
            shotFrames.push_back(f);
        g.saucerShots[0] = Shot{};   // taken away before they can reach anything
        g.saucerShots[1] = Shot{};
    }
    ASSERT_GE(shotFrames.size(), 3u);
    EXPECT_EQ(shotFrames[0], c.expectFirst);
    EXPECT_EQ(shotFrames[1] - shotFrames[0], SAUCER_FIRE_FRAMES + (c.expectFirst == 0 ? c.pause : 0));
    EXPECT_EQ(shotFrames[2] - shotFrames[1], SAUCER_FIRE_FRAMES);
}

INSTANTIATE_TEST_SUITE_P(Table, SaucerFire, ::testing::ValuesIn(FIRE_CASES), caseId);

struct AimDirCase {
    const char *id;
    int saucerX, saucerY, saucerVx, saucerVy;
    int shipX, shipY;
    int expectDir;
};

// The shorter way round the side edges, less 32 frames of the saucer's own velocity, to
// an even direction.
const AimDirCase AIM_DIR_CASES[] = {
    {"right", 1000, 1000, 0, 0, 3000, 1000, 0},
    {"up", 1000, 1000, 0, 0, 1000, 3000, 64},
    {"left_through_the_wrap", 300, 3000, 0, 0, 7800, 3000, 128},
    {"right_through_the_wrap", 7800, 3000, 0, 0, 300, 3000, 0},
    {"down", 1000, 3000, 0, 0, 1000, 1000, 192},
    {"less_its_own_flight", 1000, 1000, SAUCER_SPEED, 0, 1000 + 32 * SAUCER_SPEED, 3000, 64},
    {"less_its_own_climb", 1000, 1000, -SAUCER_SPEED, SAUCER_SPEED, 1000 - 32 * SAUCER_SPEED, 1000, 192},
    {"odd_direction_rounded_up", 1000, 1000, 0, 0, 3000, 1000 + 147, 4},
};

class SaucerAimDir : public ::testing::TestWithParam<AimDirCase> {};

TEST_P(SaucerAimDir, CoarseAndLeading)
{
    const AimDirCase &c = GetParam();
    Game g = quietGame();
    g.ship.x = c.shipX;
    g.ship.y = c.shipY;
    putSaucer(g, true, c.saucerX, c.saucerY);
    g.saucer.vx = c.saucerVx;
    g.saucer.vy = c.saucerVy;
    EXPECT_EQ(saucerAim(g), c.expectDir);
}

INSTANTIATE_TEST_SUITE_P(Table, SaucerAimDir, ::testing::ValuesIn(AIM_DIR_CASES), caseId);

// Every aim is an even direction within a step of the exact one.
TEST(SaucerAimDir, EvenAndWithinAStep)
{
    Game g = quietGame();
    putSaucer(g, true, 4000, 3000);
    for (int d = 0; d < 256; ++d) {
        g.ship.x = 4000 + 2000 * cosOf(d) / 127;
        g.ship.y = 3000 + 2000 * sinOf(d) / 127;
        int aim = saucerAim(g);
        int exact = directionTo(g.ship.x - 4000, g.ship.y - 3000);
        EXPECT_EQ(aim % 2, 0) << d;
        int off = (aim - exact + 256) % 256;
        EXPECT_TRUE(off <= 1 || off == 255) << d << " aim " << aim << " exact " << exact;
    }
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

// The direction table is whole-numbered and the aim is to even directions, so a shot's
// flight is off the exact line by up to about three degrees on top of the error.
constexpr double ROUNDING = 3.0;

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
        g.saucer.vy = 0;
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

INSTANTIATE_TEST_SUITE_P(Table, SaucerAim, ::testing::ValuesIn(AIM_CASES), caseId);

// A saucer that hits an asteroid vanishes: no explosion, no points, its timer not
// reloaded; the asteroid breaks without points.
TEST(Saucer, CrashIntoAnAsteroid)
{
    Game g = quietGame(71);
    g.saucerReload = 90;
    g.saucerTimer = 0;
    putSaucer(g, false, 2000, 2000);
    int rock = putAsteroid(g, LARGE, 2000, 2000);
    play(g, 0);
    EXPECT_EQ(g.saucer.state, SaucerState::None);
    EXPECT_TRUE(g.asteroids[rock].exploding);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.saucerTimer, 0);
    EXPECT_EQ(g.hitTimer, SAUCER_HIT_TICKS);
}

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
