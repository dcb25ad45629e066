// replay_test.cpp -- the whole-number path replay gives exactly the plain replay's result
#include "decode/objects.h"
#include "track/replay.h"

#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// Two scratch records shared by every call of expectSameReplay, one per replay.
GameObject paths[2];

// Replays r both ways from identical copies and compares every written field.
void expectSameReplay(const GameObject &r, int shipX, int shipY, const std::string &id)
{
    // Both replays run only on rings hasWholeRing accepts; a case failing here stops before any
    // comparison.
    ASSERT_TRUE(hasWholeRing(r)) << id;
    // Identical copies go to both replays, so any difference in kolf, kolt or a path point comes
    // from the replay itself.
    paths[0] = r;
    paths[1] = r;
    replayPathPlain(paths[0], shipX, shipY);
    replayPathWhole(paths[1], shipX, shipY);
    EXPECT_EQ(paths[1].kolf, paths[0].kolf) << id;
    EXPECT_EQ(paths[1].kolt, paths[0].kolt) << id;
    for (int k = 0; k < PATH_LENGTH; ++k) {
        ASSERT_EQ(pathPointX(paths[1], k), pathPointX(paths[0], k)) << id << " step " << k;
        ASSERT_EQ(pathPointY(paths[1], k), pathPointY(paths[0], k)) << id << " step " << k;
    }
}

// Samples fill slots from 0 and set historyCount to their number, while index is taken as given,
// so index and count need not agree as they would after tracking.
GameObject ringOf(double x, double y, int radius, int index, std::initializer_list<std::pair<int, int>> samples)
{
    GameObject r{};
    r.tag = TAG_AST1;
    r.x = x;
    r.y = y;
    r.radius = radius;
    r.historyIndex = index;
    int s = 0;
    for (auto [dx, dy] : samples) {
        r.dxHistory[s] = dx;
        r.dyHistory[s] = dy;
        ++s;
    }
    r.historyCount = s;
    return r;
}

struct ReplayCase {
    const char *id;
    GameObject object;
    int shipX, shipY;
};

TEST(WholeReplay, MatchesThePlainReplay)
{
    GameObject locked = ringOf(500, 500, 60, 0, {{1, 0}});
    locked.kolf = 1;
    locked.kolt = 77;
    // The cases cover negative running sums, crossings of both edges, a late hit, an already
    // marked record, a negative and a huge radius, and moves of 64, which hasWholeRing accepts
    // while 65 is refused.
    const ReplayCase cases[] = {
        {"resting_on_the_ship", ringOf(500, 500, 60, 0, {}), 500, 500},
        {"resting_far_away", ringOf(10, 10, 27, 0, {}), 900, 900},
        {"negative_accumulation_left", ringOf(3, 400, 45, 0, {{-2, 0}, {-3, 0}, {-1, 0}}), 1000, 400},
        {"negative_accumulation_down", ringOf(400, 1, 45, 5, {{0, -7}, {1, -9}}), 400, 1000},
        {"crossing_right_and_up", ringOf(1021, 1020, 60, 3, {{2, 2}, {2, 3}, {3, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}), 5, 5},
        {"hits_late", ringOf(100, 100, 27, 7, {{1, 1}}), 400, 400},
        {"already_marked_keeps_its_mark", locked, 500, 500},
        {"no_reach_never_hits", ringOf(500, 500, -40, 0, {}), 500, 500},
        {"huge_reach_hits_at_once", ringOf(0, 0, 5000, 0, {{9, 9}}), 1023, 1023},
        {"largest_moves", ringOf(4096, -4096, 60, 2, {{64, -64}, {-64, 64}, {64, 64}, {-64, -64}, {64, 0}, {0, 64}, {-64, 0}, {0, -64}}), 0, 1023},
    };
    for (const ReplayCase &c : cases)
        expectSameReplay(c.object, c.shipX, c.shipY, c.id);
}

TEST(WholeReplay, MatchesThePlainReplayOnManyRandomRings)
{
    // A fixed seed makes every run test the same 2000 rings.
    std::mt19937 random(1979);
    // Positions reach 20 beyond each screen edge, so replays also start off screen.
    std::uniform_int_distribution<int> position(-20, 1043), move(-10, 10), slot(0, 7), count(0, 8), coord(0, 1023);
    const int radii[] = {60, 45, 27, 30};
    for (int n = 0; n < 2000; ++n) {
        GameObject r{};
        r.tag = TAG_AST2;
        r.x = position(random);
        r.y = position(random);
        r.radius = radii[n % 4];
        r.historyCount = count(random);
        // A partial ring has its index at its count, as filling from slot 0 leaves it; a full ring
        // may have any index. Samples go backwards from the slot before the index.
        r.historyIndex = r.historyCount < 8 ? r.historyCount : slot(random);
        for (int s = 0; s < r.historyCount; ++s) {
            r.dxHistory[(r.historyIndex + 8 - 1 - s) % 8] = move(random);
            r.dyHistory[(r.historyIndex + 8 - 1 - s) % 8] = move(random);
        }
        expectSameReplay(r, coord(random), coord(random), "random ring " + std::to_string(n));
        // Stop at the first fatal mismatch instead of reporting for every remaining ring.
        if (HasFatalFailure())
            return;
    }
}

TEST(WholeReplay, TakenOnlyForWholeNumbers)
{
    GameObject r = ringOf(10, 10, 60, 0, {{1, 1}});
    EXPECT_TRUE(hasWholeRing(r));
    // Slot 3 lies outside the one-sample ring, yet its fraction still makes the ring unfit, so all
    // eight slots are checked.
    r.dxHistory[3] = 0.5;
    EXPECT_FALSE(hasWholeRing(r));
    r = ringOf(10.25, 10, 60, 0, {});
    EXPECT_FALSE(hasWholeRing(r));
    r = ringOf(10, 10, 60, 0, {{65, 0}});
    EXPECT_FALSE(hasWholeRing(r));
    r = ringOf(-5000, 10, 60, 0, {});
    EXPECT_FALSE(hasWholeRing(r));
}

} // namespace
