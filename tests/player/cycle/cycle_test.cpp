// cycle_test.cpp -- one frame's cycle: keys leave only for a frame that drew the ship, and
// a reset player plays a scene exactly as a fresh one does
#include "cycle/cycle.h"

#include "decide/target.h"
#include "decode/objects.h"
#include "run/run.h"
#include "support/case_id.h"
#include "support/dvg.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Frame n of a scene: the ship in the middle facing (fx, fy), a large asteroid drifting
// towards it from (x0, y0), and, with a saucer, a small saucer crossing the top.
struct Scene {
    int fx, fy;
    int x0, y0, dx, dy;
    bool saucer;
};

DisplayList sceneFrame(const Scene &s, int n, bool withShip = true)
{
    DisplayList list;
    list.frameNumber(n & 0xFF);
    if (withShip)
        list.ship(512, 512, s.fx, s.fy);
    list.asteroid(s.x0 + s.dx * n, s.y0 + s.dy * n, 0, 1);
    if (s.saucer)
        list.ufo((100 + 4 * n) % 1024, 900, 14);
    list.halt();
    return list;
}

// The keys of each frame of a scene, played from the state the player is in.
std::vector<int> play(const Scene &s, int frames)
{
    std::vector<int> keys;
    for (int n = 1; n <= frames; ++n) {
        playFrame(sceneFrame(s, n).data());
        keys.push_back(AstKeys);
    }
    return keys;
}

const Scene NEAR_ROCK = {80, 40, 300, 200, 2, 3, false};
const Scene FAR_ROCK_AND_SAUCER = {-60, 90, 900, 850, -1, -2, true};

class Cycle : public ::testing::Test {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

// A scene the player acts on: it turns, fires or thrusts within the first frames.
TEST_F(Cycle, ShipAndAsteroidGiveKeys)
{
    std::vector<int> keys = play(NEAR_ROCK, 40);
    int pressed = 0;
    for (int k : keys)
        pressed += k != 0;
    EXPECT_GT(pressed, 0);
    EXPECT_EQ(FrameCounter, 40);
    EXPECT_NE(ship, nullptr);
}

// Without the ship on the screen (exploded, in hyperspace, between games) nothing is
// pressed, whatever the frames before decided.
struct NoShipCase {
    const char *id;
    Scene scene;
    int framesWithShip;   // played first, with the ship
};

class NoShip : public Cycle, public ::testing::WithParamInterface<NoShipCase> {};

TEST_P(NoShip, PressesNothing)
{
    const NoShipCase &c = GetParam();
    play(c.scene, c.framesWithShip);
    for (int n = c.framesWithShip + 1; n <= c.framesWithShip + 20; ++n) {
        playFrame(sceneFrame(c.scene, n, false).data());
        EXPECT_EQ(AstKeys, 0) << "frame " << n;
        EXPECT_EQ(shipFound, 0) << "frame " << n;
    }
}

const NoShipCase NO_SHIP_CASES[] = {
    {"from_the_start", NEAR_ROCK, 0},
    {"after_acting_on_a_rock", NEAR_ROCK, 30},
    {"after_a_saucer", FAR_ROCK_AND_SAUCER, 30},
};
INSTANTIATE_TEST_SUITE_P(Table, NoShip, ::testing::ValuesIn(NO_SHIP_CASES), caseId);

// resetPlayerState is what lets one process play run after run (the arena, the viewer):
// after any scene and a reset, a scene gives the keys it gives a player that never played.
struct ResetCase {
    const char *id;
    Scene before;
    int framesBefore;
    Scene after;
};

class Reset : public Cycle, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(Reset, PlaysAsAFreshPlayer)
{
    const ResetCase &c = GetParam();
    std::vector<int> fresh = play(c.after, 200);

    resetEverything();
    play(c.before, c.framesBefore);
    resetPlayerState();
    EXPECT_EQ(play(c.after, 200), fresh);
}

const ResetCase RESET_CASES[] = {
    {"same_scene_again", NEAR_ROCK, 200, NEAR_ROCK},
    {"after_another_scene", FAR_ROCK_AND_SAUCER, 150, NEAR_ROCK},
    {"after_a_short_one", NEAR_ROCK, 3, FAR_ROCK_AND_SAUCER},
};
INSTANTIATE_TEST_SUITE_P(Table, Reset, ::testing::ValuesIn(RESET_CASES), caseId);

} // namespace
