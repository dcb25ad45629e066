// track_test.cpp -- the ace's following of objects: scenes made frame by frame from objects
// that move as the rules move them, and what followObjects() comes to know of them
#include "ace/rules.h"
#include "ace/scene.h"
#include "ace/track.h"
#include "game/game.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <cmath>

using ace::AceShot, ace::AceTrack, ace::AceTracks, ace::Scene, ace::SceneRock, ace::currentRocks,
      ace::followObjects;
using game::LARGE, game::MEDIUM, game::SHIP_START_X, game::SHIP_START_Y, game::SMALL, game::WORLD_H,
      game::WORLD_W, game::cosOf, game::shipFacing, game::sinOf;

namespace {

// An object as the game keeps it: eighths, whole eighths a frame, wrapping at the edges.
struct Mover {
    int x, y, vx, vy;
    void step()
    {
        x = ((x + vx) % WORLD_W + WORLD_W) % WORLD_W;
        y = ((y + vy) % WORLD_H + WORLD_H) % WORLD_H;
    }
    int screenX() const { return x / 8; }
    int screenY() const { return y / 8 + 128; }
};

Scene emptyScene(int frameNumber)
{
    Scene s{};
    s.valid = true;
    s.frameNumber = frameNumber & 255;
    return s;
}

// Frame `frameNumber` with the ship where every ship appears, facing +x.
Scene shipAtStart(int frameNumber)
{
    Scene s = emptyScene(frameNumber);
    s.ship = true;
    s.shipX = SHIP_START_X / 8;
    s.shipY = SHIP_START_Y / 8 + 128;
    shipFacing(0, &s.noseX, &s.noseY);
    return s;
}

void addRock(Scene &s, const Mover &m, int size)
{
    s.rocks[s.rockCount++] = SceneRock{m.screenX(), m.screenY(), size};
}

// The track whose estimate lies nearest to m (the order of tracks is the order of sights).
const AceTrack *trackNear(const AceTracks &t, const Mover &m)
{
    const AceTrack *best = nullptr;
    double bestD = 1e18;
    for (int i = 0; i < t.rockCount; ++i) {
        const AceTrack &r = currentRocks(t)[i];
        double d = std::fabs(ace::unwrapNear(r.x, double(m.x), WORLD_W) - m.x) + std::fabs(ace::unwrapNear(r.y, double(m.y), WORLD_H) - m.y);
        if (d < bestD) {
            bestD = d;
            best = &r;
        }
    }
    return best;
}

using case_print::PrintTo;

struct RockCase {
    const char *id;
    int x, y, vx, vy;    // eighths, eighths a frame
    int frames;          // sights
};

// Every rock's velocity is found exactly, and its place to within half a screen unit, by
// 12 sights: including a crossing of every edge of the world.
const RockCase ROCK_CASES[] = {
    {"slowest_right_up", 8 * 500 + 3, 8 * 300 + 5, 6, 6, 12},
    {"slowest_left_down", 8 * 500 + 1, 8 * 300 + 7, -6, -6, 12},
    {"fastest", 8 * 200, 8 * 200, 31, -31, 12},
    {"mixed", 8 * 700 + 4, 8 * 400 + 2, -17, 9, 12},
    {"wraps_right_edge", WORLD_W - 60, 8 * 300, 23, 7, 12},
    {"wraps_left_edge", 50, 8 * 300, -19, -6, 12},
    {"wraps_top_edge", 8 * 400, WORLD_H - 40, 8, 29, 12},
    {"wraps_bottom_edge", 8 * 400, 30, -11, -25, 12},
    {"wraps_a_corner", WORLD_W - 20, WORLD_H - 20, 13, 13, 12},
};

class AceTrackRock : public testing::TestWithParam<RockCase> {};

TEST_P(AceTrackRock, VelocityAndPlaceComeOutExact)
{
    const RockCase &c = GetParam();
    AceTracks t;
    Mover m{c.x, c.y, c.vx, c.vy};
    for (int f = 0; f < c.frames; ++f) {
        Scene s = emptyScene(f);
        addRock(s, m, MEDIUM);
        followObjects(&t, s, 1, 0, f + 1);
        ASSERT_EQ(t.rockCount, 1);
        ASSERT_EQ(currentRocks(t)[0].seen, f + 1) << "the track was lost at sight " << f;
        m.step();
    }
    const AceTrack &r = currentRocks(t)[0];
    EXPECT_EQ(r.size, MEDIUM);
    EXPECT_EQ(r.vx, c.vx);
    EXPECT_EQ(r.vy, c.vy);
    EXPECT_EQ(r.vspread, 0);
    // m has moved one frame past the last sight.
    int lastX = ((m.x - c.vx) % WORLD_W + WORLD_W) % WORLD_W, lastY = ((m.y - c.vy) % WORLD_H + WORLD_H) % WORLD_H;
    EXPECT_LE(std::fabs(ace::unwrapNear(r.x, double(lastX), WORLD_W) - lastX), 4.0);
    EXPECT_LE(std::fabs(ace::unwrapNear(r.y, double(lastY), WORLD_H) - lastY), 4.0);
}

INSTANTIATE_TEST_SUITE_P(Rocks, AceTrackRock, testing::ValuesIn(ROCK_CASES), caseId);

// A missed frame: the rock moved twice between sights, and the track still follows it.
TEST(AceTrack, FollowsARockOverAMissedFrame)
{
    AceTracks t;
    Mover m{8 * 300, 8 * 300, 14, -9};
    int frame = 0;
    for (int f = 0; f < 10; ++f) {
        int dt = f == 5 ? 2 : 1;
        if (f > 0)
            for (int k = 0; k < dt; ++k)
                m.step();
        frame += dt;
        Scene s = emptyScene(frame);
        addRock(s, m, LARGE);
        followObjects(&t, s, f == 0 ? 1 : dt, 0, frame);
    }
    const AceTrack &r = currentRocks(t)[0];
    EXPECT_EQ(r.seen, 10);
    EXPECT_EQ(r.vx, 14);
    EXPECT_EQ(r.vy, -9);
}

// A rock that splits: the large one's sight goes, two medium ones appear where it was; they
// are new tracks (whatever the large one knew does not carry over), and the other rock on
// the field keeps its track.
TEST(AceTrack, ASplitRockGivesTwoNewTracksAndTheOthersKeepTheirs)
{
    AceTracks t;
    Mover big{8 * 400, 8 * 300, 9, 7}, other{8 * 800, 8 * 600, -12, 6};
    for (int f = 0; f < 8; ++f) {
        Scene s = emptyScene(f);
        addRock(s, big, LARGE);
        addRock(s, other, SMALL);
        followObjects(&t, s, 1, 0, f + 1);
        big.step();
        other.step();
    }
    Mover a{big.x, big.y, 20, -6}, b{big.x + 40, big.y, -6, 22};
    for (int f = 8; f < 24; ++f) {
        Scene s = emptyScene(f);
        addRock(s, other, SMALL);
        addRock(s, a, MEDIUM);
        addRock(s, b, MEDIUM);
        followObjects(&t, s, 1, 0, f + 1);
        ASSERT_EQ(t.rockCount, 3);
        if (f == 8) {
            EXPECT_EQ(currentRocks(t)[0].seen, 9);   // the small one goes on
            EXPECT_EQ(currentRocks(t)[1].seen, 1);
            EXPECT_EQ(currentRocks(t)[2].seen, 1);
        }
        a.step();
        b.step();
        other.step();
    }
    const AceTrack *ta = trackNear(t, Mover{a.x - a.vx, a.y - a.vy, 0, 0});
    const AceTrack *tb = trackNear(t, Mover{b.x - b.vx, b.y - b.vy, 0, 0});
    ASSERT_NE(ta, tb);
    EXPECT_EQ(ta->vx, 20);
    EXPECT_EQ(ta->vy, -6);
    EXPECT_EQ(tb->vx, -6);
    EXPECT_EQ(tb->vy, 22);
    EXPECT_EQ(currentRocks(t)[0].seen, 24);
}

struct SaucerCase {
    const char *id;
    int x;              // eighths: where it enters
    int vx;
    bool small;
};

const SaucerCase SAUCER_CASES[] = {
    {"large_from_the_left", 0, 16, false},
    {"small_from_the_right", WORLD_W - 1, -16, true},
};

class AceTrackSaucer : public testing::TestWithParam<SaucerCase> {};

// The saucer enters level, its direction known from the edge it enters at; on the course
// beat (frame number 0 or 128) it turns up, and the track follows the turn.
TEST_P(AceTrackSaucer, FollowsItAcrossAndThroughATurnOnTheBeat)
{
    const SaucerCase &c = GetParam();
    AceTracks t;
    Mover u{c.x, 8 * 400 + 3, c.vx, 0};
    const int first = 120;    // the beat comes at frame number 128
    for (int f = first; f < first + 30; ++f) {
        Scene s = emptyScene(f);
        s.saucer = true;
        s.saucerSmall = c.small;
        s.saucerX = u.screenX();
        s.saucerY = u.screenY();
        followObjects(&t, s, 1, 0, f + 1);
        ASSERT_TRUE(t.saucer);
        ASSERT_EQ(t.saucerTrack.seen, f - first + 1) << "the track was lost at frame " << f;
        if (f == first) {
            EXPECT_EQ(t.saucerTrack.vx, c.vx) << "the entering edge tells the direction";
        }
        if (f == first + 6) {
            EXPECT_EQ(t.saucerTrack.vy, 0) << "it enters level";
        }
        // The new course is taken in the frame of the beat, before the move it draws.
        if (((f + 1) & 255) % game::SAUCER_COURSE_FRAMES == 0)
            u.vy = 16;
        u.step();
    }
    EXPECT_EQ(t.saucerTrack.size, c.small ? 1 : 0);
    EXPECT_EQ(t.saucerTrack.vx, c.vx);
    EXPECT_EQ(t.saucerTrack.vy, 16);
    Scene gone = emptyScene(first + 30);
    followObjects(&t, gone, 1, 0, first + 31);
    EXPECT_FALSE(t.saucer);
}

INSTANTIATE_TEST_SUITE_P(Saucers, AceTrackSaucer, testing::ValuesIn(SAUCER_CASES), caseId);

// The ship at the start: its place exact at (524, 524), and its directions those the drawn
// nose allows; a turn that the request made moves the set.
TEST(AceTrack, ShipAtTheStartIsExactAndTurnsWithTheKeys)
{
    AceTracks t;
    Scene s = shipAtStart(1);
    followObjects(&t, s, 1, 0, 1);
    EXPECT_TRUE(t.shipExact);
    EXPECT_EQ(t.shipX, SHIP_START_X);
    EXPECT_EQ(t.shipY, SHIP_START_Y);
    EXPECT_TRUE(t.dirs[0]);
    for (int d = 0; d < 256; ++d)
        if (t.dirs[d]) {
            int nx, ny;
            shipFacing(d, &nx, &ny);
            EXPECT_EQ(nx, s.noseX);
            EXPECT_EQ(ny, s.noseY);
        }
    // LEFT held for 4 frames: 12 steps.
    for (int f = 2; f <= 5; ++f) {
        Scene n = s;
        n.frameNumber = f;
        shipFacing(3 * (f - 1), &n.noseX, &n.noseY);
        followObjects(&t, n, 1, KEY_LEFT, f);
    }
    EXPECT_TRUE(t.dirs[12]);
    EXPECT_FALSE(t.dirs[0]);
}

struct SaucerShotCase {
    const char *id;
    int x, y, vx, vy;    // eighths, eighths a frame
    int missed;          // a frame number whose frame never came, 0 for none
};

// A saucer's shot's velocity is any whole number up to 111 eighths a frame per axis, its
// own aim plus the saucer's: after 16 sights it is exact, across edges and a missed frame.
const SaucerShotCase SAUCER_SHOT_CASES[] = {
    {"shallow_right", 8 * 100 + 5, 8 * 400 + 2, 73, -27, 0},
    {"steep_down_left", 8 * 600 + 1, 8 * 500 + 6, -19, -70, 0},
    {"fastest_with_the_saucer", 8 * 300, 8 * 300 + 7, 111, 16, 0},
    {"across_the_right_edge", WORLD_W - 8 * 30, 8 * 200, 61, 13, 0},
    {"across_the_bottom_edge", 8 * 500, 40, 9, -62, 0},
    {"a_missed_frame", 8 * 400 + 3, 8 * 350 + 4, -47, 38, 9},
};

class AceTrackSaucerShot : public testing::TestWithParam<SaucerShotCase> {};

TEST_P(AceTrackSaucerShot, VelocityComesOutExactAndThePlaceWithinItsUnit)
{
    const SaucerShotCase &c = GetParam();
    AceTracks t;
    Mover shot{c.x, c.y, c.vx, c.vy};
    long long clock = 0;
    int last = 0;
    for (int f = 1; f <= 17; ++f, shot.step()) {
        if (f == c.missed)
            continue;
        Scene s = emptyScene(f);
        s.shots[s.shotCount++] = ace::SceneShot{shot.screenX(), shot.screenY()};
        clock += f - last;
        followObjects(&t, s, f - last, 0, clock);
        ASSERT_EQ(t.shotCount, 1);
        ASSERT_EQ(t.shots[0].born, 1) << "the track was lost at frame " << f;
        if (last > 0) {
            // Every sight keeps the true velocity among those it allows.
            EXPECT_LE(t.shots[0].vxLo, c.vx);
            EXPECT_GE(t.shots[0].vxHi, c.vx);
            EXPECT_LE(t.shots[0].vyLo, c.vy);
            EXPECT_GE(t.shots[0].vyHi, c.vy);
        }
        last = f;
    }
    const AceShot &sh = t.shots[0];
    EXPECT_FALSE(sh.mine);
    EXPECT_TRUE(sh.velocityKnown);
    EXPECT_EQ(sh.vx, c.vx);
    EXPECT_EQ(sh.vy, c.vy);
    // The place drawn last (the mover has gone one step on since).
    EXPECT_EQ(static_cast<int>(sh.x) / 8, ((shot.x - c.vx) % WORLD_W + WORLD_W) % WORLD_W / 8);
    EXPECT_EQ(static_cast<int>(sh.y) / 8, ((shot.y - c.vy) % WORLD_H + WORLD_H) % WORLD_H / 8);
}

INSTANTIATE_TEST_SUITE_P(Shots, AceTrackSaucerShot, testing::ValuesIn(SAUCER_SHOT_CASES), caseId);

// Shots: ours is known from the frame it leaves (its place and velocity from the rules, its
// life by the frame), and its first place narrows the ship's directions; the saucer's is
// known by its velocity from the second sight.
TEST(AceTrack, OurShotIsKnownAtOnceTheSaucersFromItsSecondSight)
{
    AceTracks t;
    Scene s = shipAtStart(1);
    followObjects(&t, s, 1, 0, 1);
    const int before = static_cast<int>(t.dirs.count());
    ASSERT_GT(before, 1);

    // Fired facing 0 from the start: it leaves half and a quarter of the direction vector
    // ahead and moves half a vector in its first frame (127 * cos 0 = 127).
    const int vx = cosOf(0) / 2, vy = sinOf(0) / 2;
    const int x0 = SHIP_START_X + cosOf(0) / 2 + cosOf(0) / 4 + vx, y0 = SHIP_START_Y + sinOf(0) / 2 + sinOf(0) / 4 + vy;
    Scene f2 = s;
    f2.frameNumber = 2;
    f2.shots[f2.shotCount++] = ace::SceneShot{x0 / 8, y0 / 8 + 128};
    // A saucer's shot far off, moving down to the left.
    Mover enemy{8 * 100, 8 * 600, 40, -50};
    f2.shots[f2.shotCount++] = ace::SceneShot{enemy.screenX(), enemy.screenY()};
    followObjects(&t, f2, 1, KEY_FIRE, 2);
    ASSERT_EQ(t.shotCount, 2);
    const AceShot &mine = t.shots[0];
    EXPECT_TRUE(mine.mine);
    EXPECT_TRUE(mine.velocityKnown);
    EXPECT_EQ(mine.life, ace::lifeOfShot(2));
    // Its place and velocity are those of a direction that still fits, drawn where it is.
    EXPECT_EQ(static_cast<int>(mine.x) / 8, x0 / 8);
    EXPECT_EQ(static_cast<int>(mine.y) / 8, y0 / 8);
    bool fits = false;
    for (int d = 0; d < 256; ++d)
        if (t.dirs[d] && ace::SHOTS.vx[d] == mine.vx && ace::SHOTS.vy[d] == mine.vy &&
            ace::SHOTS.dx[d] == mine.x - SHIP_START_X && ace::SHOTS.dy[d] == mine.y - SHIP_START_Y)
            fits = true;
    EXPECT_TRUE(fits);
    EXPECT_LT(static_cast<int>(t.dirs.count()), before);
    EXPECT_TRUE(t.dirs[0]);
    EXPECT_EQ(mine.vx, vx);
    EXPECT_NEAR(mine.vy, vy, 4);
    EXPECT_FALSE(t.shots[1].mine);
    EXPECT_FALSE(t.shots[1].velocityKnown);

    Scene f3 = s;
    f3.frameNumber = 3;
    f3.shots[f3.shotCount++] = ace::SceneShot{(x0 + vx) / 8, (y0 + vy) / 8 + 128};
    enemy.step();
    f3.shots[f3.shotCount++] = ace::SceneShot{enemy.screenX(), enemy.screenY()};
    followObjects(&t, f3, 1, 0, 3);
    ASSERT_EQ(t.shotCount, 2);
    EXPECT_TRUE(t.shots[0].mine);
    EXPECT_EQ(static_cast<int>(t.shots[0].x) / 8, (x0 + vx) / 8);
    EXPECT_TRUE(t.shots[1].velocityKnown);
    EXPECT_NEAR(t.shots[1].vx, 40, 8);
    EXPECT_NEAR(t.shots[1].vy, -50, 8);

    // A shot that is gone is no longer followed.
    Scene f4 = s;
    f4.frameNumber = 4;
    followObjects(&t, f4, 1, 0, 4);
    EXPECT_EQ(t.shotCount, 0);
}

} // namespace
