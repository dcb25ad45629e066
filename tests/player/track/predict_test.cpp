// predict_test.cpp -- path prediction: own shots, fire-lock countdown, paths, collisions, trace
#include "decode/objects.h"
#include "support/test_support.h"
#include "trace/trace.h"
#include "track/predict.h"
#include "support/case_id.h"

#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using case_print::PrintTo;

// The ship as the decoder writes it: one facing sample in the slot before historyIndex.
void putShip(int i, double x, double y, double facingX, double facingY, int historyIndex = 1)
{
    GameObject &s = objectTable[i];
    s = GameObject{};
    s.tag = TAG_SHIP;
    s.radius = 30;
    s.x = x;
    s.y = y;
    s.historyCount = 1;
    s.historyIndex = historyIndex;
    // (historyIndex + 7) % 8 is the slot just before historyIndex in the eight-slot ring, so index
    // 1 puts the facing in slot 0 and index 0 puts it in slot 7; the facing_from_slot_7 case shows
    // the predictor reads it from there.
    s.dxHistory[(historyIndex + 7) % 8] = facingX;
    s.dyHistory[(historyIndex + 7) % 8] = facingY;
}

// Returns the record so a caller can set one more field in the same statement, such as a fire
// lock; the history stays empty, which the path cases show the predictor treats as resting.
GameObject &putObject(int i, std::int32_t tag, int radius, double x, double y)
{
    GameObject &r = objectTable[i];
    r = GameObject{};
    r.tag = tag;
    r.radius = radius;
    r.x = x;
    r.y = y;
    return r;
}

// A full ring of one repeated sample, as after eight equal moves.
void fillRing(GameObject &r, double dx, double dy)
{
    // Index 0 with count 8 makes every slot part of the ring, so each replay step moves by (dx,
    // dy).
    r.historyCount = 8;
    r.historyIndex = 0;
    for (int s = 0; s < 8; ++s) {
        r.dxHistory[s] = dx;
        r.dyHistory[s] = dy;
    }
}

// ---- own shots ----

struct Shot {
    double x;
    double y;
    int historyCount;
    int fireLock;
    int fireLockAfter;
};

struct OwnShotCase {
    const char *id;
    double facingX;
    double facingY;
    int shipHistoryIndex;
    std::vector<Shot> shots;
    int ownShots;
};

class OwnShotTable : public ::testing::TestWithParam<OwnShotCase> {};

TEST_P(OwnShotTable, MarksNewShotsAtTheMuzzle)
{
    const OwnShotCase &c = GetParam();
    resetEverything();
    putShip(0, 500, 400, c.facingX, c.facingY, c.shipHistoryIndex);
    for (size_t i = 0; i < c.shots.size(); ++i) {
        // Shots take slots 1 onward after the ship in slot 0; historyCount 0 is a shot the tracker
        // did not continue, and the cases show only those are tested against the muzzle.
        GameObject &r = putObject(static_cast<int>(i) + 1, TAG_SHOT, 30, c.shots[i].x, c.shots[i].y);
        r.historyCount = c.shots[i].historyCount;
        r.fireLock = c.shots[i].fireLock;
    }
    ownShotCount = 9;  // whatever the last cycle left

    predictPaths();

    // ownShotCount ends as the number of shots newly marked in this run, not a running total: the
    // 9 left over is replaced, and a shot already carrying its mark is not counted again.
    EXPECT_EQ(ownShotCount, c.ownShots);
    for (size_t i = 0; i < c.shots.size(); ++i) {
        const GameObject &r = objectTable[i + 1];
        // A newly marked shot gets fire lock 42; every other shot keeps the lock it came with.
        EXPECT_EQ(r.fireLock, c.shots[i].fireLockAfter) << "shot " << i;
        EXPECT_EQ(r.kolf, 0) << "shot " << i;
        // Shots get neither a collision mark nor path points, marked or not.
        EXPECT_EQ(pathPointX(r, 0), 0) << "shot " << i;
    }
}

// With facing (0, 0) the muzzle is the ship's own point (500, 400): a new shot 4 off (squared
// distance 16) is marked, one at (4, 2) off (squared 20) is not. With facing (14, 0) the muzzle
// moves along +x, so 504 is no longer marked but 520 is.
INSTANTIATE_TEST_SUITE_P(
    Prediction, OwnShotTable,
    ::testing::Values(
        OwnShotCase{"new_shot_at_squared_distance_16_marked", 0, 0, 1, {{504, 400, 0, 0, 42}}, 1},
        OwnShotCase{"new_shot_at_squared_distance_20_not_marked", 0, 0, 1, {{504, 402, 0, 0, 0}}, 0},
        OwnShotCase{"matched_shot_at_the_muzzle_not_marked", 0, 0, 1, {{500, 400, 1, 0, 0}}, 0},
        OwnShotCase{"matched_own_shot_keeps_its_mark_uncounted", 0, 0, 1, {{700, 700, 3, 42, 42}}, 0},
        OwnShotCase{"muzzle_lies_along_the_facing_vector", 14, 0, 1, {{504, 400, 0, 0, 0}, {520, 400, 0, 0, 42}}, 1},
        OwnShotCase{"facing_from_slot_7_when_index_is_0", 0, -14, 0, {{500, 380, 0, 0, 42}}, 1},
        OwnShotCase{"two_new_shots_both_counted", 0, 0, 1, {{501, 400, 0, 0, 42}, {500, 402, 0, 0, 42}}, 2},
        OwnShotCase{"no_shots_resets_the_count", 14, 0, 1, {}, 0}),
    caseId);

// Asteroids and the UFO lose one from a positive fire lock and stay at zero once there, while the
// shot keeps its 7 and the ship's stays zero.
TEST(Prediction, FireLocksOfAsteroidsAndTheUfoCountDown)
{
    resetEverything();
    putShip(0, 500, 500, 14, 0);
    putObject(1, TAG_AST1, 60, 100, 100).fireLock = 5;
    putObject(2, TAG_UFO, 27, 200, 100).fireLock = 1;
    putObject(3, TAG_AST2, 45, 300, 100).fireLock = 0;
    putObject(4, TAG_SHOT, 30, 400, 100).fireLock = 7;
    predictPaths();
    EXPECT_EQ(objectTable[1].fireLock, 4);
    EXPECT_EQ(objectTable[2].fireLock, 0);
    EXPECT_EQ(objectTable[3].fireLock, 0);
    EXPECT_EQ(objectTable[4].fireLock, 7);
    EXPECT_EQ(objectTable[0].fireLock, 0);
}

// ---- collisions ----

struct CollisionCase {
    const char *id;
    double shipX;
    double shipY;
    std::int32_t tag;
    int radius;
    double x;
    double y;
    double dx;  // a full ring of this sample; (0, 0) rests
    double dy;
    int kolf;
    int kolt;
};

class CollisionTable : public ::testing::TestWithParam<CollisionCase> {};

// kolf 1 means a collision was found and kolt is the 1-based step of the first path point in reach
// of the ship; path point k is the position after k + 1 moves, so a resting object in reach gives
// kolt 1.
TEST_P(CollisionTable, MarksTheFirstPointWithinTheCollisionDistance)
{
    const CollisionCase &c = GetParam();
    resetEverything();
    putShip(0, c.shipX, c.shipY, 14, 0);
    GameObject &r = putObject(1, c.tag, c.radius, c.x, c.y);
    if (c.dx != 0 || c.dy != 0)
        fillRing(r, c.dx, c.dy);
    predictPaths();
    EXPECT_EQ(r.kolf, c.kolf);
    EXPECT_EQ(r.kolt, c.kolt);
}

// For radius 60 the reach is below 45: (30, 33) is 44.6 away (1989 squared) and hits, (27, 36) is
// exactly 45 (2025) and misses. The mover starts 60 off, closing 5 per step, and reaches 30 after
// 6 moves, so kolt 6. The UFO from 1000 at +5 gets to 1025, kept as 1 and 9 from the ship, after 5
// moves; distance is not wrapped, so 1020 and 3 are far apart. Ship x 500.9 is truncated to 500,
// leaving 528 at 28, a miss.
INSTANTIATE_TEST_SUITE_P(
    Prediction, CollisionTable,
    ::testing::Values(
        CollisionCase{"resting_radius_60_at_30_33_hits_next_frame", 500, 500, TAG_AST1, 60, 530, 533, 0, 0, 1, 1},
        CollisionCase{"resting_radius_60_at_27_36_exactly_45_misses", 500, 500, TAG_AST1, 60, 527, 536, 0, 0, 0, 0},
        CollisionCase{"moving_radius_60_first_hit_at_30_33", 500, 500, TAG_AST3, 60, 560, 533, -5, 0, 1, 6},
        CollisionCase{"radius_45_at_36_hits", 500, 500, TAG_AST2, 45, 536, 500, 0, 0, 1, 1},
        CollisionCase{"radius_45_at_37_misses", 500, 500, TAG_AST2, 45, 537, 500, 0, 0, 0, 0},
        CollisionCase{"radius_27_at_27_hits", 500, 500, TAG_AST4, 27, 500, 473, 0, 0, 1, 1},
        CollisionCase{"radius_27_at_28_misses", 500, 500, TAG_AST4, 27, 500, 472, 0, 0, 0, 0},
        CollisionCase{"resting_on_the_ship", 500, 500, TAG_AST1, 27, 500, 500, 0, 0, 1, 1},
        CollisionCase{"ufo_path_wraps_onto_the_ship", 10, 500, TAG_UFO, 27, 1000, 500, 5, 0, 1, 5},
        CollisionCase{"distance_does_not_wrap", 3, 500, TAG_AST1, 60, 1020, 500, 0, 0, 0, 0},
        CollisionCase{"ship_position_is_truncated", 500.9, 500, TAG_AST4, 27, 528, 500, 0, 0, 0, 0},
        CollisionCase{"shot_on_the_ship_gets_no_kolf", 500, 500, TAG_SHOT, 30, 500, 500, 0, 0, 0, 0}),
    caseId);

TEST(Prediction, ShipAndShotsGetNoPath)
{
    resetEverything();
    putShip(0, 500, 500, 14, 0);
    // The shot has a full moving ring, so its empty path comes from its tag and not from resting.
    fillRing(putObject(1, TAG_SHOT, 30, 510, 500), 4, 4);
    predictPaths();
    // Slot 0 is the ship and slot 1 the shot; neither may have a mark or one nonzero path
    // coordinate.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(objectTable[i].kolf, 0);
        EXPECT_EQ(objectTable[i].kolt, 0);
        for (int k = 0; k < PATH_LENGTH; ++k)
            ASSERT_EQ(pathPointX(objectTable[i], k) | pathPointY(objectTable[i], k), 0) << i << " at " << k;
    }
}

// ---- paths ----

struct Point {
    int k;
    int x;
    int y;
};

struct Sample {
    double dx;
    double dy;
};

struct PathCase {
    const char *id;
    double x;
    double y;
    int historyCount;
    int historyIndex;
    std::vector<Sample> ring;     // slots 0.. in order; the rest stay zero
    std::vector<Point> expected;  // (k, pathX[k], pathY[k])
};

class PathTable : public ::testing::TestWithParam<PathCase> {};

// Path point k is the start plus the samples summed from slot historyIndex onward, cycling through
// all eight slots whatever historyCount says, then cut to screen coordinates.
TEST_P(PathTable, ReplaysTheRingIntoScreenPoints)
{
    const PathCase &c = GetParam();
    resetEverything();
    putShip(0, 512, 900, 14, 0);
    GameObject &r = putObject(1, TAG_AST1, 27, c.x, c.y);
    r.historyCount = c.historyCount;
    r.historyIndex = c.historyIndex;
    for (size_t slot = 0; slot < c.ring.size(); ++slot) {
        r.dxHistory[slot] = c.ring[slot].dx;
        r.dyHistory[slot] = c.ring[slot].dy;
    }
    predictPaths();
    for (const Point &e : c.expected) {
        EXPECT_EQ(pathPointX(r, e.k), e.x) << "k " << e.k;
        EXPECT_EQ(pathPointY(r, e.k), e.y) << "k " << e.k;
    }
}

// 1021 + 2 = 1023, then 1025 keeps its low ten bits as 1; point 1023 sums 2048 and is back at
// 1021. In the y case 3 - 6 = -3 truncates toward zero to -2, which is 1022. With three samples at
// index 3 the empty slots 3 to 7 come first, so points 0 to 4 stay put and the pattern repeats
// every eight points. The full ring at index 5 first adds slot 5's 6, giving 106.
INSTANTIATE_TEST_SUITE_P(
    Prediction, PathTable,
    ::testing::Values(
        PathCase{"x_from_1021_by_2_wraps", 1021, 100, 8, 0,
                 {{2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}},
                 {{0, 1023, 100}, {1, 1, 100}, {2, 3, 100}, {3, 5, 100}, {1023, 1021, 100}}},
        PathCase{"y_below_zero_truncates_toward_zero", 100, 3, 8, 0,
                 {{0, -2}, {0, -2}, {0, -2}, {0, -2}, {0, -2}, {0, -2}, {0, -2}, {0, -2}},
                 {{0, 100, 1}, {1, 100, 0}, {2, 100, 1022}, {3, 100, 1020}}},
        PathCase{"resting_object_stays_put", 700, 300, 0, 0, {},
                 {{0, 700, 300}, {511, 700, 300}, {1023, 700, 300}}},
        PathCase{"three_samples_at_index_3_replay_after_five_empty_slots", 100, 200, 3, 3,
                 {{1, -1}, {2, 0}, {4, 1}},
                 {{0, 100, 200}, {4, 100, 200}, {5, 101, 199}, {6, 103, 199}, {7, 107, 200},
                  {8, 107, 200}, {12, 107, 200}, {13, 108, 199}, {14, 110, 199}, {15, 114, 200}}},
        PathCase{"full_ring_starts_at_the_oldest_slot", 100, 200, 8, 5,
                 {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}},
                 {{0, 106, 200}, {1, 113, 200}, {2, 121, 200}, {3, 122, 200}, {7, 136, 200}, {8, 142, 200}}}),
    caseId);

// Fractions never come from the decoder, but they show the rounding exactly.
struct RoundingCase {
    const char *id;
    double x;
    double dx;
    int first;
};

class RoundingTable : public ::testing::TestWithParam<RoundingCase> {};

// The small positive bias lifts 2.999996 to 3 but not 2.999994; truncation runs toward zero, so
// 0.5 - 2 = -1.5 becomes -1, which is 1023 in ten bits, and 0.5 - 1 = -0.5 becomes 0.
TEST_P(RoundingTable, BiasThenTruncationThenLowTenBits)
{
    const RoundingCase &c = GetParam();
    resetEverything();
    putShip(0, 512, 900, 14, 0);
    GameObject &r = putObject(1, TAG_AST1, 27, c.x, 100);
    // A dx of 0 leaves the ring empty, so point 0 is the start position itself.
    if (c.dx != 0)
        fillRing(r, c.dx, 0);
    predictPaths();
    EXPECT_EQ(pathPointX(r, 0), c.first);
}

INSTANTIATE_TEST_SUITE_P(
    Prediction, RoundingTable,
    ::testing::Values(
        RoundingCase{"minus_1_5_gives_1023", 0.5, -2, 1023},
        RoundingCase{"minus_0_5_gives_0", 0.5, -1, 0},
        RoundingCase{"bias_lifts_2_999996_to_3", 2.999996, 0, 3},
        RoundingCase{"bias_too_small_for_2_999994", 2.999994, 0, 2}),
    caseId);

// ---- no ship ----

TEST(Prediction, WithoutAShipNothingChanges)
{
    // Slot 0 holds an asteroid rather than a ship, so predictPaths finds no ship; then only
    // ownShotCount changes, to 0, with no fire lock counted down, no mark, no path and no trace
    // line.
    resetEverything();
    fillRing(putObject(0, TAG_AST1, 60, 0, 0), 1, 1);
    objectTable[0].fireLock = 5;
    putObject(1, TAG_SHOT, 30, 0, 0);  // 1.4 from where a missing ship would put the muzzle
    putObject(2, TAG_UFO, 27, 2, 2).fireLock = 3;
    putShip(4, 500, 500, 14, 0);       // beyond the end of the table
    // Tag 0 ends the walk through the table, which hides the ship placed after it.
    objectTable[3].tag = 0;
    GameObject before[MAX_OBJECTS];
    std::memcpy(before, objectTable, sizeof before);
    ownShotCount = 9;
    TraceCapture trace(TRACE_LISTING);

    predictPaths();

    EXPECT_EQ(ownShotCount, 0);
    EXPECT_EQ(std::memcmp(before, objectTable, sizeof before), 0);
    EXPECT_EQ(trace.text(), "");
}

// ---- trace ----

struct TraceCase {
    const char *id;
    int flags;
    const char *expected;
};

class TraceTable : public ::testing::TestWithParam<TraceCase> {};

// Each marked object gives one line with its table index plus one in parentheses, a tag name, kolf
// and kolt; the shot and the far asteroid give none, and nothing is written without the listing
// bit.
TEST_P(TraceTable, OneLinePerMarkedObjectNumberedFromOne)
{
    const TraceCase &c = GetParam();
    resetEverything();
    putShip(0, 500, 500, 14, 0);
    putObject(1, TAG_AST1, 60, 510, 500);                  // on the ship: kolt 1
    putObject(2, TAG_SHOT, 30, 505, 500).historyCount = 1;  // never marked
    putObject(3, TAG_AST2, 27, 100, 100);                  // far away
    fillRing(putObject(4, TAG_UFO, 27, 560, 500), -5, 0);  // 25 away after 7 frames
    TraceCapture trace(c.flags);
    predictPaths();
    EXPECT_EQ(trace.text(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Prediction, TraceTable,
    ::testing::Values(
        TraceCase{"listing_bit", TRACE_LISTING, "(2) AST1 kolf=1 kolt=1 \n(5) UFO! kolf=1 kolt=7 \n"},
        TraceCase{"every_other_bit", 0xFF & ~TRACE_LISTING, ""}),
    caseId);

// With the listing flag set but no capture open, predictPaths must still mark objects while
// writing no trace.
TEST(Prediction, NoTraceFileNoTrace)
{
    resetEverything();
    putShip(0, 500, 500, 14, 0);
    putObject(1, TAG_AST1, 60, 510, 500);
    traceFlags = TRACE_LISTING;
    predictPaths();  // must not write anywhere
    EXPECT_EQ(objectTable[1].kolf, 1);
    // Reset by hand, since no capture restores it and later tests would inherit the flag.
    traceFlags = 0;
}

} // namespace
