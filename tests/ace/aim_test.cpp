// aim_test.cpp -- the frames the ace's searches leave out: never one in which a meeting
// lies.  framesToWithin() against the places it steps over, and the aim's meeting search
// against a walk of every frame and every turn with the same exact test
#include "ace/aim.h"
#include "ace/rules.h"
#include "game/game.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

using ace::ACE_PATH_FRAMES, ace::AceCourse, ace::AceTarget, ace::MAX_TURN_FRAMES, ace::ShipPath, ace::coast,
      ace::courseOf, ace::earliestMeeting, ace::framesToWithin;
using game::TURN_STEP, game::WORLD_H, game::WORLD_W;

namespace {

using case_print::PrintTo;

struct WithinCase {
    const char *id;
    double d, v;    // the first's place less the second's, and its velocity less the second's
    double reach;
    int size;
    int frames;     // what framesToWithin() answers
};

const WithinCase WITHIN_CASES[] = {
    {"WithinNow", 150, 40, 200, WORLD_W, 0},
    {"WithinAtTheEdgeOfReach", -200, 40, 200, WORLD_W, 0},
    {"ClosingFromBelow", -1000, 50, 200, WORLD_W, 16},
    {"ClosingFromAbove", 1000, -50, 200, WORLD_H, 16},
    {"ClosingInHalves", -1001, 49.5, 200.5, WORLD_W, 16},
    {"MovingApartComesRoundTheWorld", 3000, 60, 200, WORLD_W, 83},
    {"MovingApartAcrossTheEdge", -2000, -40, 100, WORLD_H, 101},
    {"NearestCopyAcrossTheEdge", WORLD_W - 150, 5, 200, WORLD_W, 0},
    {"FarCopyComesFirst", WORLD_H + 700, -20, 100, WORLD_H, 30},
    {"StandingStillNeverComes", 1000, 0, 200, WORLD_W, ACE_PATH_FRAMES},
    {"CreepingTooSlowForTheHorizon", -300, 0.5, 200, WORLD_W, ACE_PATH_FRAMES},
};

class AceFramesToWithin : public testing::TestWithParam<WithinCase> {};

// The distance round the world of the place k frames on.
double apart(double d, double v, int k, int size)
{
    const double at = d + v * k;
    const double u = std::fmod(std::fmod(at, size) + size, size);
    return std::min(u, size - u);
}

// The answer, and that no frame before it is within reach.
TEST_P(AceFramesToWithin, NeverStepsOverAFrameWithinReach)
{
    const WithinCase &c = GetParam();
    const int k = framesToWithin(c.d, c.v, c.reach, c.size);
    EXPECT_EQ(k, c.frames);
    for (int before = 0; before < k; ++before)
        ASSERT_GT(apart(c.d, c.v, before, c.size), c.reach) << "frame " << before;
}

INSTANTIATE_TEST_SUITE_P(Cases, AceFramesToWithin, testing::ValuesIn(WITHIN_CASES), caseId);

// Every place and velocity in halves of an eighth over a sweep of the world: no frame
// within reach is ever stepped over, and a frame within reach is answered 0.
TEST(AceFramesToWithin, NoSweptPlaceIsSteppedOver)
{
    for (int size : {WORLD_W, WORLD_H})
        for (double reach : {10.5, 95.0, 269.0})
            for (double v = -63.5; v <= 63.5; v += 3.5)
                for (double d = -size; d <= size; d += 37.5) {
                    const int k = framesToWithin(d, v, reach, size);
                    ASSERT_GE(k, 0);
                    for (int before = 0; before < std::min(k, 3 * ACE_PATH_FRAMES); ++before)
                        ASSERT_GT(apart(d, v, before, size), reach)
                            << "size " << size << " reach " << reach << " v " << v << " d " << d << " frame " << before;
                    if (apart(d, v, 0, size) <= reach) {
                        ASSERT_EQ(k, 0) << "size " << size << " reach " << reach << " v " << v << " d " << d;
                    }
                }
}

// The meeting search walked without leaving out a frame: every frame from the first a
// shot can meet in, every copy of the target within a shot's reach, every turn in the
// window the search looks at, tested by the rules' collision test in the search's order.
struct Meeting {
    int hit = -1, turns = -1, sign = 0, fireAfter = 0;
};

Meeting walkEveryFrame(const AceCourse &c, int px, int py, int dir, int firstShot, long long clock, int bound,
                       const ShipPath &ship)
{
    constexpr double STEPS = ace::STEPS_PER_RADIAN, VECTOR = ace::VECTOR;
    for (int m = firstShot + 1; m < ACE_PATH_FRAMES && m < bound && m < c.end; ++m) {
        const int tr = c.r(m);
        int tx = c.x(m), ty = c.y(m);
        int reach = 2 * tr + 2;
        if (ship.moving) {
            tx = ace::wrapNear(tx - (ship.x(m) - px), WORLD_W);
            ty = ace::wrapNear(ty - (ship.y(m) - py), WORLD_H);
            reach += 2 * ship.errAt(m) + 2;
        }
        const double most = VECTOR * (0.75 + 0.5 * std::min(m, ace::SHOT_FRAMES_MAX)) + reach;
        const int nx = ace::wrapNear(tx - px + WORLD_W / 2, WORLD_W) - WORLD_W / 2;
        const int ny = ace::wrapNear(ty - py + WORLD_H / 2, WORLD_H) - WORLD_H / 2;
        const int xs[2] = {nx, nx < 0 ? nx + WORLD_W : nx - WORLD_W};
        const int ys[2] = {ny, ny < 0 ? ny + WORLD_H : ny - WORLD_H};
        for (int ix = 0; ix < 2; ++ix)
            for (int iy = 0; iy < 2; ++iy) {
                const double dx = xs[ix], dy = ys[iy];
                const double dist = std::sqrt(dx * dx + dy * dy);
                if (dist > most)
                    continue;
                const double jr = 2 * dist / VECTOR - 1.5, jw = reach / (VECTOR / 2) + 1.5;
                const double aw = std::min(64.0, reach / std::max(dist, 1.0) * STEPS + 2);
                double diff = std::atan2(dy, dx) * STEPS - dir;
                diff -= 256 * std::floor((diff + 128) / 256);
                const int iLo = std::max(-MAX_TURN_FRAMES, static_cast<int>(std::floor((diff - aw) / TURN_STEP)));
                const int iHi = std::min(MAX_TURN_FRAMES, static_cast<int>(std::ceil((diff + aw) / TURN_STEP)));
                for (int i = iLo; i <= iHi; ++i) {
                    const int k = std::max(std::abs(i), firstShot);
                    const int j = m - k;
                    if (k > MAX_TURN_FRAMES || j < 1 || j > ace::lifeOfShot(clock + k + 1) || std::fabs(j - jr) > jw)
                        continue;
                    int sx, sy, vx, vy;
                    if (ship.moving)
                        ace::shotStartMoving(ship.x(k), ship.y(k), (dir + i * TURN_STEP) & 255, ship.vx(k), ship.vy(k),
                                             &sx, &sy, &vx, &vy);
                    else
                        ace::shotStart(px, py, (dir + i * TURN_STEP) & 255, &sx, &sy, &vx, &vy);
                    sx = ace::wrapNear(sx + (j - 1) * vx, WORLD_W);
                    sy = ace::wrapNear(sy + (j - 1) * vy, WORLD_H);
                    if (ace::hits(sx, sy, c.x(m), c.y(m), tr))
                        return Meeting{m, std::abs(i), i > 0 ? 1 : i < 0 ? -1 : 0, k};
                }
            }
    }
    return Meeting{};
}

// A field of targets round a ship: the places, velocities and radii of the game's
// asteroids and saucers, a ship at rest or drifting, a shot free now, next frame or only
// once a shot in flight is gone.
struct SearchCase {
    const char *id;
    unsigned seed;
    int shipVx, shipVy;   // 1/256 eighths a frame; 0, 0 at rest
    int firstShot;
    bool saucers;
};

const SearchCase SEARCH_CASES[] = {
    {"AtRestShotFree", 1, 0, 0, 0, false},
    {"AtRestShotNextFrame", 2, 0, 0, 1, false},
    {"AtRestWaitingForAShot", 3, 0, 0, 9, false},
    {"AtRestWaitingLong", 4, 0, 0, 30, false},
    {"DriftingShotFree", 5, 2600, -1900, 0, false},
    {"DriftingWaitingForAShot", 6, -3100, 700, 12, false},
    {"FastDriftingShotNextFrame", 7, 5200, 4100, 1, false},
    {"SaucersAtRest", 8, 0, 0, 0, true},
    {"SaucersDrifting", 9, 1500, 2500, 4, true},
};

class AceMeetingSearch : public testing::TestWithParam<SearchCase> {};

// The search, with its frames left out, finds the meeting the walk of every frame finds
// first, or none where the walk finds none; under the bound of an earlier target too.
TEST_P(AceMeetingSearch, FindsTheMeetingTheWalkOfEveryFrameFinds)
{
    const SearchCase &sc = GetParam();
    unsigned state = sc.seed;   // a generator of our own: the same draws on every library
    auto pick = [&state](int lo, int hi) {
        state = state * 1103515245u + 12345u;
        return lo + static_cast<int>((state >> 8) % static_cast<unsigned>(hi - lo + 1));
    };
    int found = 0;
    for (int n = 0; n < 400; ++n) {
        const int px = pick(0, WORLD_W - 1), py = pick(0, WORLD_H - 1), dir = pick(0, 255);
        ShipPath ship;
        coast(px, py, sc.shipVx, sc.shipVy, pick(0, 255), &ship);
        AceTarget g{};
        g.x = pick(0, WORLD_W - 1) + 0.5 * pick(0, 1);
        g.y = pick(0, WORLD_H - 1) + 0.5 * pick(0, 1);
        g.saucer = sc.saucers;
        if (sc.saucers) {
            g.x = pick(0, 1) ? 0.5 : WORLD_W - 1.5;   // it enters at an edge
            g.vx = g.x < 100 ? 16 : -16;
            g.vy = 16 * pick(-1, 1);
            g.radius = ace::SHOT_VS_SAUCER[pick(0, 1)];
        } else {
            g.vx = pick(-31, 31) + 0.5 * pick(0, 1);
            g.vy = pick(-31, 31) + 0.5 * pick(0, 1);
            g.radius = ace::SHOT_VS_ROCK[pick(0, 2)];
        }
        g.spread = 0.5 * pick(0, 4);
        g.vspread = 0.5 * pick(0, 1);
        const AceCourse c = courseOf(g);
        const long long clock = pick(0, 100000);
        const int bound = pick(0, 3) == 0 ? pick(10, 80) : ace::SHOT_FRAMES_MAX + MAX_TURN_FRAMES + 1;
        const Meeting want = walkEveryFrame(c, px, py, dir, sc.firstShot, clock, bound, ship);
        Meeting got;
        got.hit = bound;
        earliestMeeting(c, px, py, dir, sc.firstShot, clock, &got.hit, &got.turns, &got.sign, ship, &got.fireAfter);
        if (got.turns < 0)
            got = Meeting{};
        const std::string where = "draw " + std::to_string(n);
        ASSERT_EQ(got.hit, want.hit) << where;
        ASSERT_EQ(got.turns, want.turns) << where;
        ASSERT_EQ(got.sign, want.sign) << where;
        ASSERT_EQ(got.fireAfter, want.fireAfter) << where;
        found += want.hit >= 0;
    }
    EXPECT_GT(found, 40) << "too few meetings drawn to tell";
}

INSTANTIATE_TEST_SUITE_P(Fields, AceMeetingSearch, testing::ValuesIn(SEARCH_CASES), caseId);

}  // namespace
