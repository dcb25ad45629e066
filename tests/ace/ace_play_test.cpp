// ace_play_test.cpp -- the ace against the game model in this process: its aim leads a
// moving target, and it saves the ship from what would hit it
#include "ace/ace.h"
#include "game/game.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <string>

using ace::AcePlayer;
using game::Asteroid, game::EVENT_HYPERSPACE, game::EVENT_SAUCER, game::EVENT_SHIP_LOST, game::Game,
      game::LARGE, game::MEDIUM, game::Phase, game::SHIP_START_X, game::SHIP_START_Y, game::SMALL, game::Saucer, game::SaucerState,
      game::ShipState, game::Shot, game::WORLD_H, game::WORLD_W, game::addAsteroid, game::collides,
      game::cosOf, game::directionTo, game::gameDraw, game::gameInit, game::gameStep,
      game::shotRadiusAgainstAsteroid, game::sinOf;

namespace {

constexpr int KEY_ALWAYS = 0x40;

// A game in play with nothing on the field but the ship, at rest, facing dir, at the
// field's height shipY: SHIP_START_Y, where ships appear (and the ace knows a new ship's
// place to the eighth), or ace::HOME_Y, where the ace keeps it.
std::unique_ptr<Game> emptyField(int dir, int shipY)
{
    auto g = std::make_unique<Game>();
    gameInit(*g, 7);
    while (g->phase != Phase::Playing)
        gameStep(*g, KEY_ALWAYS);
    for (Asteroid &a : g->asteroids)
        a = Asteroid{};
    g->saucerTimer = 10000;   // no saucer of its own
    g->hitTimer = 0;
    g->ship.dir = static_cast<std::uint8_t>(dir);
    g->ship.y = shipY;
    return g;
}

// The field's y (eighths) of a place written in screen units for a ship in the middle
// where ships appear, moved with the ship to the height shipY.  The field wraps, so
// nothing between the ship and the place changes.
int fieldY(int screenY, int shipY)
{
    static_assert(ace::HOME_X == SHIP_START_X, "the saucers come in at the side edges: only y is moved");
    return (((screenY - 128) * 8 + shipY - SHIP_START_Y) % WORLD_H + WORLD_H) % WORLD_H;
}

// What a shot that leaves at (x, y) with (vx, vy) (eighths, as first drawn) does against a
// target moving in a straight line: the frames after the first drawing in which the rules'
// collision test finds them on one another, or -1 within the shot's life.
int framesToHit(int x, int y, int vx, int vy, int tx, int ty, int tvx, int tvy, int radius)
{
    for (int m = 0; m < 72; ++m) {
        int sx = ((x + m * vx) % WORLD_W + WORLD_W) % WORLD_W, sy = ((y + m * vy) % WORLD_H + WORLD_H) % WORLD_H;
        int ax = ((tx + m * tvx) % WORLD_W + WORLD_W) % WORLD_W, ay = ((ty + m * tvy) % WORLD_H + WORLD_H) % WORLD_H;
        if (collides(sx, sy, ax, ay, radius))
            return m;
    }
    return -1;
}

struct AimCase {
    const char *name;
    bool saucer;         // a large saucer, else an asteroid of `size`
    int size;
    int x, y;            // screen units
    int vx, vy;          // eighths per frame
    int dir;             // the ship's direction at the start
};

// Targets that cross the ship's field of fire: a shot at where they are would miss.
const AimCase AIM_CASES[] = {
    {"saucer_left_high", true, 0, 10, 760, 16, 0, 64},
    {"saucer_right_low", true, 0, 1010, 300, -16, 0, 0},
    {"saucer_left_low_facing_away", true, 0, 20, 250, 16, 0, 128},
    {"small_rock_crossing_above", false, SMALL, 400, 820, 24, -6, 0},
    {"small_rock_crossing_right", false, SMALL, 850, 400, -6, 28, 64},
    {"small_rock_crossing_below", false, SMALL, 700, 230, -26, 8, 192},
};

class AceAim : public testing::TestWithParam<AimCase> {};

TEST_P(AceAim, FirstShotLeadsTheTargetAndHitsWhenTheRulesSay)
{
    const AimCase &c = GetParam();
    auto g = emptyField(c.dir, ace::HOME_Y);
    int tx = c.x * 8, ty = fieldY(c.y, g->ship.y);
    if (c.saucer) {
        g->saucer = Saucer{};
        g->saucer.state = SaucerState::Flying;
        g->saucer.small = false;
        g->saucer.x = tx;
        g->saucer.y = ty;
        g->saucer.vx = c.vx;
        g->saucer.fireTimer = 1000;
        g->framesPlayed = 130;   // the next course beat (frame counter 0) is far off
    } else {
        addAsteroid(*g, c.size, tx, ty, c.vx, c.vy);
        // Four slow asteroids farther off: the ace has to pick the target among them.
        for (int i = 0; i < 4; ++i)
            addAsteroid(*g, SMALL, 8 * (40 + 10 * i), fieldY(828, g->ship.y), 6, 6);
    }

    AcePlayer ace;
    unsigned char packet[FRAME_SIZE];
    gameDraw(*g, packet);
    int keys = ace.play(packet, FRAME_SIZE);
    int expectedStep = -1;
    int naiveHit = 0;
    for (int step = 1; step <= 300; ++step) {
        int firedBefore = g->games.back().shotsFired;
        int targetX = c.saucer ? g->saucer.x : 0, targetY = c.saucer ? g->saucer.y : 0;
        int targetVx = c.saucer ? g->saucer.vx : c.vx, targetVy = c.saucer ? g->saucer.vy : c.vy;
        if (!c.saucer)
            for (const Asteroid &a : g->asteroids)
                if (a.used && a.size == c.size && a.vx == c.vx) {
                    targetX = a.x;
                    targetY = a.y;
                }
        gameStep(*g, KEY_ALWAYS | keys);
        if (g->games.back().shotsFired > firedBefore && expectedStep < 0) {
            ASSERT_EQ(firedBefore, 0) << "the first shot was not the one that hit";
            const Shot *shot = nullptr;
            for (const Shot &s : g->shipShots)
                if (s.used)
                    shot = &s;
            ASSERT_NE(shot, nullptr);
            int radius = c.saucer ? 72 : shotRadiusAgainstAsteroid(c.size);
            // The target moved in this step too: where it is drawn now.
            int nowX = targetX + targetVx, nowY = targetY + targetVy;
            int m = framesToHit(shot->x, shot->y, shot->vx, shot->vy, nowX, nowY, targetVx, targetVy, radius);
            ASSERT_GE(m, 0) << "the shot the ace fired misses by the rules";
            expectedStep = step + m + 1;   // collisions of a drawn frame come with the next step
            // The same shot aimed at where the target was drawn before it left misses.
            int d = directionTo(targetX - g->ship.x, targetY - g->ship.y);
            int cx = cosOf(d), cy = sinOf(d);
            naiveHit = framesToHit(g->ship.x + cx / 2 + cx / 4 + cx / 2, g->ship.y + cy / 2 + cy / 4 + cy / 2,
                                   cx / 2, cy / 2, nowX, nowY, targetVx, targetVy, radius);
        }
        bool hit = c.saucer ? (g->events & EVENT_SAUCER) != 0 : g->games.back().asteroids[c.size] > 0;
        if (hit) {
            EXPECT_EQ(step, expectedStep) << "hit in another frame than the rules say";
            EXPECT_EQ(naiveHit, -1) << "a shot at where the target was would have hit too: not a test of the lead";
            EXPECT_EQ(g->ship.state, ShipState::Alive);
            return;
        }
        gameDraw(*g, packet);
        keys = ace.play(packet, FRAME_SIZE);
    }
    FAIL() << "the target was never hit";
}

INSTANTIATE_TEST_SUITE_P(Cases, AceAim, testing::ValuesIn(AIM_CASES),
                         [](const testing::TestParamInfo<AimCase> &info) { return std::string(info.param.name); });

struct DangerCase {
    const char *name;
    int size;
    int x, y;            // screen units
    int vx, vy;          // eighths per frame
    int dir;
    bool jump;           // too close to be shot in time: the ace jumps
};

// Asteroids on a course through the ship.
const DangerCase DANGER_CASES[] = {
    {"large_far_shot_down", LARGE, 524 - 150, 524, 12, 0, 128, false},
    {"small_far_behind_shot_down", SMALL, 524, 524 + 200, 0, -10, 0, false},
    {"large_fast_close_behind_jumps", LARGE, 524 + 50, 524 + 50, -31, -31, 160, true},
    {"medium_fast_close_behind_jumps", MEDIUM, 524 - 45, 524, 31, 0, 0, true},
};

class AceDanger : public testing::TestWithParam<DangerCase> {};

TEST_P(AceDanger, TheShipSurvives)
{
    const DangerCase &c = GetParam();
    auto g = emptyField(c.dir, ace::HOME_Y);
    addAsteroid(*g, c.size, c.x * 8, fieldY(c.y, g->ship.y), c.vx, c.vy);
    AcePlayer ace;
    unsigned char packet[FRAME_SIZE];
    gameDraw(*g, packet);
    int keys = ace.play(packet, FRAME_SIZE);
    bool jumped = false;
    for (int step = 1; step <= 200; ++step) {
        gameStep(*g, KEY_ALWAYS | keys);
        jumped = jumped || (g->events & EVENT_HYPERSPACE) != 0;
        ASSERT_EQ(g->events & EVENT_SHIP_LOST, 0) << "lost the ship in step " << step;
        if (g->games.back().asteroids[c.size] > 0 || jumped)
            break;
        gameDraw(*g, packet);
        keys = ace.play(packet, FRAME_SIZE);
    }
    EXPECT_EQ(jumped, c.jump);
    if (!c.jump) {
        EXPECT_EQ(g->games.back().asteroids[c.size], 1) << "the asteroid was not shot";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AceDanger, testing::ValuesIn(DANGER_CASES),
                         [](const testing::TestParamInfo<DangerCase> &info) { return std::string(info.param.name); });

struct ShotCase {
    const char *name;
    int dx, dy;          // screen units from the ship to where the saucer's shot is
    int vx, vy;          // eighths per frame
    int dir;             // the ship's direction
    bool jump;           // too close to step aside: the ace jumps
};

// A saucer's shot on course for a new ship at rest in the middle, facing up or down: the two
// directions whose drawn nose tells the step (in play its shots tell it the others).
const ShotCase SHOT_CASES[] = {
    {"from_the_left_facing_across", -420, 0, 63, 0, 64, false},
    {"from_above_facing_it", 3, 420, 0, -63, 64, false},
    {"from_above_right_facing_away", 250, 250, -45, -45, 192, false},
    {"from_far_below_with_the_saucers_speed", -127, -500, 16, 63, 192, false},
    {"from_close_by_jumps", 70, 0, -63, 0, 64, true},
};

class AceShotAside : public testing::TestWithParam<ShotCase> {};

// Where a step aside saves the ship the ace takes it rather than the jump, follows its own
// motion exactly (place and velocity as the model has them, every frame) and goes home;
// where none does, it jumps.
TEST_P(AceShotAside, StepsAsideFollowsItsMotionAndGoesHome)
{
    const ShotCase &c = GetParam();
    auto g = emptyField(c.dir, SHIP_START_Y);
    g->saucerShots[0] = Shot{true, g->ship.x + 8 * c.dx, g->ship.y + 8 * c.dy, c.vx, c.vy, 18};
    {
        // Left alone, the shot hits.
        auto idle = std::make_unique<Game>(*g);
        bool lost = false;
        for (int step = 0; step < 80 && !lost; ++step) {
            gameStep(*idle, KEY_ALWAYS);
            lost = (idle->events & EVENT_SHIP_LOST) != 0;
        }
        ASSERT_TRUE(lost) << "not a shot on course for the ship";
    }
    AcePlayer ace;
    unsigned char packet[FRAME_SIZE];
    gameDraw(*g, packet);
    int keys = ace.play(packet, FRAME_SIZE);
    bool jumped = false, thrust = false;
    for (int step = 1; step <= 2500 && !jumped; ++step) {
        thrust = thrust || (keys & KEY_THRUST);
        g->waveTimer = 1000;   // the field stays empty
        gameStep(*g, KEY_ALWAYS | keys);
        jumped = (g->events & EVENT_HYPERSPACE) != 0;
        ASSERT_EQ(g->events & EVENT_SHIP_LOST, 0) << "lost the ship in step " << step;
        gameDraw(*g, packet);
        keys = ace.play(packet, FRAME_SIZE);
        if (!jumped) {
            ASSERT_EQ(ace.shipX(), g->ship.x) << "step " << step;
            ASSERT_EQ(ace.shipY(), g->ship.y) << "step " << step;
            ASSERT_EQ(ace.tracks().shipVx, g->ship.vx) << "step " << step;
            ASSERT_EQ(ace.tracks().shipVy, g->ship.vy) << "step " << step;
        }
    }
    EXPECT_EQ(jumped, c.jump);
    if (!c.jump) {
        EXPECT_TRUE(thrust);
        // Home, halfway across and 128 units above the bottom edge (it turns for the way
        // only when it would come to rest farther than 96 units away), at rest.
        EXPECT_LE(std::hypot(g->ship.x - ace::HOME_X, g->ship.y - ace::HOME_Y), 8 * 100);
        EXPECT_EQ(g->ship.vx >> 8, 0);
        EXPECT_EQ(g->ship.vy >> 8, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AceShotAside, testing::ValuesIn(SHOT_CASES),
                         [](const testing::TestParamInfo<ShotCase> &info) { return std::string(info.param.name); });

struct MovingAimCase {
    const char *name;
    int y;               // screen units: where a small saucer enters
    int vx;              // eighths per frame: from the left (16) or the right (-16)
};

// Each a saucer that a shot aimed as from a ship at rest misses (the ship drifts about 2
// eighths a frame up, and the shot with it).
const MovingAimCase MOVING_AIM_CASES[] = {
    {"from_the_left_above", 600, 16},
    {"from_the_left_below", 400, 16},
    {"from_the_right_just_below", 500, -16},
    {"from_the_right_far_below", 200, -16},
};

class AceAimMoving : public testing::TestWithParam<MovingAimCase> {};

// The ship still moving from a step aside when a saucer comes: its first shot takes the
// ship's velocity and leaves from where the ship has coasted to, and meets the saucer.
TEST_P(AceAimMoving, FirstShotFromAMovingShipHits)
{
    const MovingAimCase &c = GetParam();
    auto g = emptyField(64, SHIP_START_Y);
    g->saucerShots[0] = Shot{true, g->ship.x - 8 * 420, g->ship.y, 63, 0, 18};
    AcePlayer ace;
    unsigned char packet[FRAME_SIZE];
    gameDraw(*g, packet);
    int keys = ace.play(packet, FRAME_SIZE);
    bool entered = false, shotChecked = false;
    for (int step = 1; step <= 1500; ++step) {
        const bool moving = (g->ship.vx >> 8) != 0 || (g->ship.vy >> 8) != 0;
        // The saucer enters right after a course beat, so that it flies level for 127 frames.
        if (!entered && moving && !g->saucerShots[0].used && (g->framesPlayed & 127) == 1) {
            g->saucer = Saucer{};
            g->saucer.state = SaucerState::Flying;
            g->saucer.x = c.vx > 0 ? 8 * 10 : WORLD_W - 8 * 10;
            g->saucer.y = (c.y - 128) * 8;
            g->saucer.small = true;
            g->saucer.vx = c.vx;
            g->saucer.fireTimer = 1000;
            entered = true;
        }
        const int firedBefore = g->games.back().shotsFired;
        const int targetX = g->saucer.x, targetY = g->saucer.y;
        g->waveTimer = 1000;   // no wave: nothing but the saucer to shoot
        gameStep(*g, KEY_ALWAYS | keys);
        ASSERT_EQ(g->events & (EVENT_SHIP_LOST | EVENT_HYPERSPACE), 0) << "step " << step;
        if (entered && !shotChecked && g->games.back().shotsFired > firedBefore) {
            ASSERT_TRUE(moving) << "the ship came to rest before the shot: not a test of a moving aim";
            const Shot *shot = nullptr;
            for (const Shot &sh : g->shipShots)
                if (sh.used && sh.timer == 18)
                    shot = &sh;
            ASSERT_NE(shot, nullptr);
            EXPECT_GE(framesToHit(shot->x, shot->y, shot->vx, shot->vy, targetX + c.vx, targetY, c.vx, 0, 42), 0)
                << "the first shot at the saucer misses by the rules";
            shotChecked = true;
        }
        if (g->events & EVENT_SAUCER) {
            EXPECT_TRUE(shotChecked);
            return;
        }
        gameDraw(*g, packet);
        keys = ace.play(packet, FRAME_SIZE);
    }
    FAIL() << (entered ? "the saucer was never hit" : "the ship never moved when a saucer could enter");
}

INSTANTIATE_TEST_SUITE_P(Cases, AceAimMoving, testing::ValuesIn(MOVING_AIM_CASES),
                         [](const testing::TestParamInfo<MovingAimCase> &info) { return std::string(info.param.name); });

// Two asteroids, one straight ahead of the ship and one to its left: the frame that fires at
// the first turns already for the second (the shot leaves with the direction from before
// the turn).
TEST(AceNextTarget, TurnsForTheNextInTheFrameThatFires)
{
    auto g = emptyField(64, ace::HOME_Y);
    addAsteroid(*g, SMALL, 524 * 8, fieldY(700, g->ship.y), 6, -6);
    addAsteroid(*g, SMALL, 300 * 8, fieldY(524, g->ship.y), 6, 6);
    AcePlayer ace;
    unsigned char packet[FRAME_SIZE];
    gameDraw(*g, packet);
    int keys = ace.play(packet, FRAME_SIZE);
    for (int step = 1; step <= 100; ++step) {
        const int dirBefore = g->ship.dir;
        gameStep(*g, KEY_ALWAYS | keys);
        if (g->games.back().shotsFired > 0) {
            EXPECT_EQ(keys & (KEY_FIRE | KEY_LEFT | KEY_RIGHT), KEY_FIRE | KEY_LEFT) << "in step " << step;
            for (const Shot &s : g->shipShots) {
                if (s.used) {
                    EXPECT_EQ(s.vx, cosOf(dirBefore) / 2) << "the shot did not leave with the direction before the turn";
                }
            }
            return;
        }
        gameDraw(*g, packet);
        keys = ace.play(packet, FRAME_SIZE);
    }
    FAIL() << "no shot in 100 frames";
}

// A large asteroid alone, shot at: while the shots fly the ship keeps facing where they hit
// it, where the two pieces begin, rather than turning along x with nothing to shoot.
TEST(AceNextTarget, FacesWhereTheShotAsteroidSplits)
{
    auto g = emptyField(192, ace::HOME_Y);
    addAsteroid(*g, LARGE, (524 + 250) * 8, fieldY(524 + 250, g->ship.y), 6, 6);
    AcePlayer ace;
    unsigned char packet[FRAME_SIZE];
    gameDraw(*g, packet);
    int keys = ace.play(packet, FRAME_SIZE);
    int firedDir = -1;
    for (int step = 1; step <= 200; ++step) {
        gameStep(*g, KEY_ALWAYS | keys);
        if (g->games.back().asteroids[LARGE] > 0) {
            ASSERT_GE(firedDir, 0);
            return;
        }
        if (firedDir < 0 && g->games.back().shotsFired > 0)
            firedDir = g->ship.dir;
        if (firedDir >= 0) {
            const int off = ((g->ship.dir - firedDir + 128) & 255) - 128;
            ASSERT_LE(std::abs(off), 2 * game::TURN_STEP) << "turned away in step " << step;
        }
        gameDraw(*g, packet);
        keys = ace.play(packet, FRAME_SIZE);
    }
    FAIL() << "the asteroid was not hit in 200 frames";
}

// Unreadable frames of every kind leave the keys as they were and count as such.
TEST(AceFrames, UnreadableFramesAreCountedAndChangeNothing)
{
    AcePlayer ace;
    unsigned char garbage[FRAME_SIZE + 10];
    for (int i = 0; i < FRAME_SIZE + 10; ++i)
        garbage[i] = static_cast<unsigned char>(i * 37 + 11);
    EXPECT_EQ(ace.play(garbage, 100), 0);
    EXPECT_EQ(ace.play(garbage, FRAME_SIZE + 10), 0);
    EXPECT_EQ(ace.counts().badFrames, 2);
    ace.play(garbage, FRAME_SIZE);   // any bytes of the right length: read, whatever they say
    EXPECT_EQ(ace.counts().frames, 1);
}

} // namespace
