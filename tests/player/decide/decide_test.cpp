// decide_test.cpp -- the decision cycle: hyperspace, thrust, and the order of its steps
#include "decide/decide.h"
#include "decide/target.h"
#include "support/object_setup.h"
#include "support/test_support.h"
#include "support/case_id.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using case_print::PrintTo;

// The decision functions share global state, so each test resets it on entry and on exit.
class DecideTest : public ::testing::Test {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

// --- hyperspace --------------------------------------------------------------------------

// One record beside the ship: a shot judged by its present position, or an asteroid or
// UFO judged by its first predicted position.
struct DangerCase {
    // One hyperspace case: the ship's x (y is always 500), the other record's kind, position,
    // radius and lock, its first predicted point, and the expected jump.
    const char *id;
    double shipX;
    std::int32_t tag;
    double x, y;        // present position
    int radius;
    int fireLock;
    int nextX, nextY;   // pathX[0], pathY[0]
    int hyperspace;
};

class DangerTable : public DecideTest, public ::testing::WithParamInterface<DangerCase> {};

TEST_P(DangerTable, JumpsOnlyWhenSomethingIsAboutToHit)
{
    const DangerCase &c = GetParam();
    ship = &addRecord(TAG_SHIP, c.shipX, 500);
    GameObject &other = addRecord(c.tag, c.x, c.y);
    other.radius = c.radius;
    other.fireLock = c.fireLock;
    // Only the first path point is set; the rows show that asteroids and UFOs are judged by it
    // alone.
    other.pathX[0] = c.nextX;
    other.pathY[0] = c.nextY;

    decideHyperspaceAndThrust();

    EXPECT_EQ(wantHyperspace, c.hyperspace);
}

// A foreign shot jumps strictly inside radius 30 of the ship's present position (29.9 jumps, 30
// does not). A lock of 42 marks the shot as the ship's own, while 41 does not. For asteroids and
// UFOs only pathX[0] counts: with radius 60 the limit lies between 53.9 and 55, and a lock does
// not exempt an asteroid.
INSTANTIATE_TEST_SUITE_P(
    Cases, DangerTable,
    ::testing::Values(
        //          id                    shipX  tag        x      y   rad lock next       hyper
        DangerCase{"shot_at_29_9",          500, TAG_SHOT, 529.9, 500, 30, 0,  0, 0,         1},
        DangerCase{"shot_at_30",            500, TAG_SHOT, 530,   500, 30, 0,  0, 0,         0},
        DangerCase{"own_shot_at_5",         500, TAG_SHOT, 505,   500, 30, 42, 0, 0,         0},
        DangerCase{"other_lock_is_no_mark", 500, TAG_SHOT, 505,   500, 30, 41, 0, 0,         1},
        DangerCase{"shot_path_is_ignored",  500, TAG_SHOT, 600,   500, 30, 0,  500, 500,     0},
        DangerCase{"impact_at_53_9",        500.1, TAG_AST1, 900, 900, 60, 0,  554, 500,     1},
        DangerCase{"impact_at_55",          500, TAG_AST1, 900,   900, 60, 0,  555, 500,     0},
        DangerCase{"present_position_does_not_count", 500, TAG_AST4, 505, 500, 60, 0, 600, 500, 0},
        DangerCase{"locked_asteroid_still_hits", 500, TAG_AST2, 900, 900, 45, 9, 540, 500,   1},
        DangerCase{"ufo_own_radius_24",     500, TAG_UFO,  900,   900, 27, 0,  524, 500,     1},
        DangerCase{"ufo_own_radius_25",     500, TAG_UFO,  900,   900, 27, 0,  525, 500,     0}),
    caseId);

// --- thrust ----------------------------------------------------------------------------

struct ThrustCase {
    // One thrust case: the ship's position and heading, the frame counter, the asteroid count,
    // whether a shot was already chosen, and the expected thrust.
    const char *id;
    double x, y;
    double heading;
    int frameCounter;
    int asteroids;
    int fired;
    int thrust;
};

class ThrustTable : public DecideTest, public ::testing::WithParamInterface<ThrustCase> {};

TEST_P(ThrustTable, PushesTowardsTheMiddleWhenPointingThere)
{
    const ThrustCase &c = GetParam();
    ship = &addRecord(TAG_SHIP, c.x, c.y);
    ship->heading = c.heading;
    FrameCounter = c.frameCounter;
    asteroidCount = c.asteroids;
    wantFire = c.fired;

    decideHyperspaceAndThrust();

    EXPECT_EQ(wantThrust, c.thrust);
    EXPECT_EQ(wantHyperspace, 0);
}

// The middle is (512, 512): thrust needs a distance over 100 (x 411 thrusts, x 412 does not), a
// heading error under 20 degrees, asteroids on screen, no shot this cycle, and a suitable frame
// (10 and 0 pass, 11 fails). The error is not wrapped, so headings near ±180 can disagree.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThrustTable,
    ::testing::Values(
        //          id                 x    y    heading frame ast fired thrust
        ThrustCase{"at_300_512",        300, 512, 0,     10,   3,  0,    1},
        ThrustCase{"frame_11",          300, 512, 0,     11,   3,  0,    0},
        ThrustCase{"frame_0",           300, 512, 0,     0,    3,  0,    1},
        ThrustCase{"no_asteroids",      300, 512, 0,     10,   0,  0,    0},
        ThrustCase{"fired_this_cycle",  300, 512, 0,     10,   3,  1,    0},
        ThrustCase{"heading_19_9",      300, 512, 19.9,  10,   3,  0,    1},
        ThrustCase{"heading_minus_19_9", 300, 512, -19.9, 10,  3,  0,    1},
        ThrustCase{"heading_20",        300, 512, 20,    10,   3,  0,    0},
        ThrustCase{"exactly_100_away",  412, 512, 0,     10,   3,  0,    0},
        ThrustCase{"101_away",          411, 512, 0,     10,   3,  0,    1},
        // direction 179.70, heading 179.9: 0.2 apart
        ThrustCase{"at_700_511_heading_179_9", 700, 511, 179.9, 10, 3, 0, 1},
        // direction -179.70: the plain difference is 359.6, never wrapped
        ThrustCase{"at_700_513_heading_179_9", 700, 513, 179.9, 10, 3, 0, 0}),
    caseId);

// The same setup as the at_300_512 row, which thrusts; the shot 10 units away makes it jump
// instead. The jump clears thrust but leaves the turn flag already set.
TEST_F(DecideTest, HyperspaceKeepsAimFlagsAndStopsThrust)
{
    ship = &addRecord(TAG_SHIP, 300, 512);
    ship->heading = 0;
    FrameCounter = 10;
    asteroidCount = 3;
    addRecord(TAG_SHOT, 310, 512);
    turnLeft = 1;

    decideHyperspaceAndThrust();

    EXPECT_EQ(wantHyperspace, 1);
    EXPECT_EQ(turnLeft, 1);
    EXPECT_EQ(wantThrust, 0);
}

// A turn flag set by aiming does not block thrust in the same cycle.
TEST_F(DecideTest, TurnAndThrustGoTogether)
{
    ship = &addRecord(TAG_SHIP, 300, 512);
    ship->heading = 0;
    FrameCounter = 10;
    asteroidCount = 3;
    turnRight = 1;

    decideHyperspaceAndThrust();

    EXPECT_EQ(turnRight, 1);
    EXPECT_EQ(wantThrust, 1);
}

// --- the whole cycle ---------------------------------------------------------------------

// Objects stand still on whole-number positions, so their predicted paths are their
// present positions whether prediction writes them or not.
GameObject &addStill(std::int32_t tag, int x, int y, int fireLock)
{
    // Every path point equals the position, so the prediction, if it runs, cannot move the object.
    GameObject &r = addRecord(tag, x, y);
    setStillPath(r, x, y);
    r.historyCount = 1;   // seen before: a shot is nobody's new shot
    r.fireLock = fireLock;
    return r;
}

// Comparing all five flags as one value lets a failure show the whole set, printed by the operator
// below.
struct Flags {
    int left, right, fire, thrust, hyperspace;
    bool operator==(const Flags &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Flags &f)
{
    return out << "L" << f.left << " R" << f.right << " F" << f.fire << " T" << f.thrust << " H" << f.hyperspace;
}

struct CycleCase {
    const char *id;
    bool withShip;
    int rockX, rockY, rockLock;   // one asteroid
    bool foreignShot;             // a shot 10 units from the ship
    Flags flags;
};

class CycleTable : public DecideTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(CycleTable, DecidesTheFlags)
{
    const CycleCase &c = GetParam();
    FrameCounter = 10;
    asteroidCount = 1;
    if (c.withShip) {
        GameObject &s = addRecord(TAG_SHIP, 300, 512);
        s.heading = 0;
        s.historyCount = 1;
    }
    addStill(TAG_AST1, c.rockX, c.rockY, c.rockLock);
    if (c.foreignShot)
        addStill(TAG_SHOT, 310, 512, 0);

    decideActions();

    EXPECT_EQ((Flags{turnLeft, turnRight, wantFire, wantThrust, wantHyperspace}), c.flags);
    EXPECT_EQ(ship != nullptr, c.withShip);
}

// Without a ship nothing is set, even with a shot beside it. A rock locked at 50 is not targeted
// but still allows thrust. That same rock 20 units away forces a jump. Firing and jumping can come
// together, and either one suppresses thrust.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleTable,
    ::testing::Values(
        //         id                          ship  rock          lock shot   L  R  F  T  H
        CycleCase{"no_ship_no_flags",          false, 600, 512,    0,   true, {0, 0, 0, 0, 0}},
        CycleCase{"aligned_fires_no_thrust",   true,  600, 512,    0,  false, {0, 0, 1, 0, 0}},
        CycleCase{"turns_and_thrusts",         true,  300, 812,    0,  false, {1, 0, 0, 1, 0}},
        CycleCase{"no_target_still_thrusts",   true,  600, 512,    50, false, {0, 0, 0, 1, 0}},
        CycleCase{"no_target_still_escapes",   true,  320, 512,    50, false, {0, 0, 0, 0, 1}},
        CycleCase{"fires_and_escapes",         true,  600, 512,    0,  true,  {0, 0, 1, 0, 1}}),
    caseId);

} // namespace
