// tracker_test.cpp -- object tracking: matching limit, edge crossings, ties, the motion ring
#include "decode/objects.h"
#include "support/test_support.h"
#include "track/tracker.h"
#include "support/case_id.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using case_print::PrintTo;

struct Obj {
    std::int32_t tag;
    double x;
    double y;
};

// Previous record i carries a history that is its own (fire lock 10 + i, ring values
// 100 * (i + 1) + slot), in one of three shapes: part filled, full about to wrap, full.
void putPrevious(int i, Obj o)
{
    // Shape i % 3 gives count 5 at index 5, count 8 at index 7 (the next sample lands in slot 7
    // and the index wraps to 0) or count 8 at index 2.
    GameObject &p = previousTable[i];
    p = GameObject{};
    p.tag = o.tag;
    p.radius = 27;
    p.x = o.x;
    p.y = o.y;
    p.fireLock = 10 + i;
    static const int shapes[3][2] = {{5, 5}, {8, 7}, {8, 2}};  // historyCount, historyIndex
    p.historyCount = shapes[i % 3][0];
    p.historyIndex = shapes[i % 3][1];
    for (int s = 0; s < p.historyCount; ++s) {
        p.dxHistory[s] = 100 * (i + 1) + s;
        p.dyHistory[s] = -(100 * (i + 1) + s);
    }
}

// A record as the decoder writes it: position, tag and radius, everything else zero.
void putCurrent(int i, Obj o)
{
    GameObject &r = objectTable[i];
    r = GameObject{};
    r.tag = o.tag;
    // Radius 45 here against 27 in previous records lets a test see that the current radius
    // survives a match.
    r.radius = 45;
    r.x = o.x;
    r.y = o.y;
}

// r continues previous record p with the new sample (dx, dy).
void expectContinues(const GameObject &r, int p, double dx, double dy)
{
    // The new sample must land in the slot the previous index pointed at and every other slot is
    // copied unchanged; the index moves on by one mod 8, the count stops at 8 and the fire lock
    // carries over.
    const GameObject &q = previousTable[p];
    EXPECT_EQ(r.fireLock, q.fireLock);
    EXPECT_EQ(r.historyCount, std::min(q.historyCount + 1, 8));
    EXPECT_EQ(r.historyIndex, (q.historyIndex + 1) % 8);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(r.dxHistory[s], s == q.historyIndex ? dx : q.dxHistory[s]) << "slot " << s;
        EXPECT_EQ(r.dyHistory[s], s == q.historyIndex ? dy : q.dyHistory[s]) << "slot " << s;
    }
}

// r is still as the decoder wrote it: no samples, no lock.
void expectFresh(const GameObject &r)
{
    EXPECT_EQ(r.historyCount, 0);
    EXPECT_EQ(r.historyIndex, 0);
    EXPECT_EQ(r.fireLock, 0);
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(r.dxHistory[s], 0.0);
        EXPECT_EQ(r.dyHistory[s], 0.0);
    }
}

struct MatchCase {
    const char *id;
    std::vector<Obj> previous;
    Obj current;
    int taken;      // index into previousTable, -1 for none
    double dx;      // the new sample
    double dy;
};

class MatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, TakesTheRightPreviousRecordAndSample)
{
    const MatchCase &c = GetParam();
    resetEverything();
    for (size_t i = 0; i < c.previous.size(); ++i)
        putPrevious(static_cast<int>(i), c.previous[i]);
    putCurrent(0, c.current);

    trackObjects();

    const GameObject &r = objectTable[0];
    EXPECT_EQ(r.tag, c.current.tag);
    EXPECT_EQ(r.x, c.current.x);
    EXPECT_EQ(r.y, c.current.y);
    EXPECT_EQ(r.radius, 45);
    // A taken of -1 means the record must stay as the decoder left it.
    if (c.taken < 0)
        expectFresh(r);
    else
        expectContinues(r, c.taken, c.dx, c.dy);
}

// A match needs a distance of at most 9.5: (6, 7) at 9.22 and 9.5 on one axis are taken, (7, 7) at
// 9.90 is not. Across x the tracker adds or subtracts 1024, so 1020 to 3 stores 7 and +1015
// becomes -9, but +1014 and +1014.5 stay uncorrected and unmatched. Shots wrap y at 768 (+760
// gives -8, -759 gives 9); asteroids wrap y at 1024, so their +760 finds nothing. Equal distances
// go to the earlier record, a direct match beats one across the edge, and a tag 0 record ends the
// search.
INSTANTIATE_TEST_SUITE_P(
    Tracking, MatchTable,
    ::testing::Values(
        MatchCase{"empty_previous_table", {}, {TAG_AST1, 100, 100}, -1, 0, 0},
        MatchCase{"moved_3_minus_4", {{TAG_AST1, 100, 100}}, {TAG_AST1, 103, 96}, 0, 3, -4},
        MatchCase{"offset_6_7_is_9_22_taken", {{TAG_AST2, 200, 300}}, {TAG_AST2, 206, 307}, 0, 6, 7},
        MatchCase{"offset_7_7_is_9_90_not_taken", {{TAG_AST2, 200, 300}}, {TAG_AST2, 207, 307}, -1, 0, 0},
        MatchCase{"exactly_9_5_in_x_taken", {{TAG_AST3, 200, 300}}, {TAG_AST3, 209.5, 300}, 0, 9.5, 0},
        MatchCase{"exactly_9_5_in_y_taken", {{TAG_UFO, 200, 300}}, {TAG_UFO, 200, 290.5}, 0, 0, -9.5},
        MatchCase{"x_1020_to_3_stores_7", {{TAG_AST1, 1020, 500}}, {TAG_AST1, 3, 500}, 0, 7, 0},
        MatchCase{"x_3_to_1020_stores_minus_7", {{TAG_AST1, 3, 500}}, {TAG_AST1, 1020, 500}, 0, -7, 0},
        MatchCase{"x_plus_1015_corrected_to_minus_9", {{TAG_AST1, 3, 500}}, {TAG_AST1, 1018, 500}, 0, -9, 0},
        MatchCase{"x_plus_1014_not_corrected", {{TAG_AST1, 3, 500}}, {TAG_AST1, 1017, 500}, -1, 0, 0},
        MatchCase{"x_plus_exactly_1014_5_not_corrected", {{TAG_AST1, 3, 500}}, {TAG_AST1, 1017.5, 500}, -1, 0, 0},
        MatchCase{"asteroid_y_1020_to_3_stores_7", {{TAG_AST4, 500, 1020}}, {TAG_AST4, 500, 3}, 0, 0, 7},
        MatchCase{"shot_y_plus_760_stores_minus_8", {{TAG_SHOT, 500, 5}}, {TAG_SHOT, 500, 765}, 0, 0, -8},
        MatchCase{"asteroid_y_plus_760_not_matched", {{TAG_AST1, 500, 5}}, {TAG_AST1, 500, 765}, -1, 0, 0},
        MatchCase{"shot_y_plus_740_is_minus_28_not_matched", {{TAG_SHOT, 500, 5}}, {TAG_SHOT, 500, 745}, -1, 0, 0},
        MatchCase{"shot_y_plus_758_5_corrected_above_731_5", {{TAG_SHOT, 500, 5}}, {TAG_SHOT, 500, 763.5}, 0, 0, -9.5},
        MatchCase{"shot_y_minus_759_stores_9", {{TAG_SHOT, 500, 760}}, {TAG_SHOT, 500, 1}, 0, 0, 9},
        MatchCase{"shot_y_minus_758_not_matched", {{TAG_SHOT, 500, 760}}, {TAG_SHOT, 500, 2}, -1, 0, 0},
        MatchCase{"shot_y_minus_exactly_758_5_not_corrected", {{TAG_SHOT, 500, 760}}, {TAG_SHOT, 500, 1.5}, -1, 0, 0},
        MatchCase{"shot_x_wraps_at_1024", {{TAG_SHOT, 1020, 300}}, {TAG_SHOT, 3, 300}, 0, 7, 0},
        MatchCase{"tie_goes_to_the_earlier_record", {{TAG_AST1, 95, 100}, {TAG_AST1, 105, 100}}, {TAG_AST1, 100, 100}, 0, 5, 0},
        MatchCase{"tie_goes_to_the_earlier_record_reversed", {{TAG_AST1, 105, 100}, {TAG_AST1, 95, 100}}, {TAG_AST1, 100, 100}, 0, -5, 0},
        MatchCase{"nearest_beats_earlier", {{TAG_AST1, 108, 100}, {TAG_AST1, 97, 100}, {TAG_AST1, 101, 105}}, {TAG_AST1, 100, 100}, 1, 3, 0},
        MatchCase{"other_tag_at_distance_0_ignored", {{TAG_AST2, 100, 100}, {TAG_AST1, 104, 100}}, {TAG_AST1, 100, 100}, 1, -4, 0},
        MatchCase{"changed_tag_starts_afresh", {{TAG_AST2, 100, 100}}, {TAG_AST1, 100, 100}, -1, 0, 0},
        MatchCase{"direct_match_beats_nearer_edge_match", {{TAG_AST1, 1023, 500}, {TAG_AST1, 10, 500}}, {TAG_AST1, 3, 500}, 1, -7, 0},
        MatchCase{"edge_pass_takes_the_nearest", {{TAG_AST1, 1018, 500}, {TAG_AST1, 1021, 500}}, {TAG_AST1, 3, 500}, 1, 6, 0},
        MatchCase{"walk_stops_at_an_empty_record", {{0, 100, 100}, {TAG_AST1, 101, 100}}, {TAG_AST1, 100, 100}, -1, 0, 0}),
    caseId);

// Matching does not use a previous record up: both current records continue record 0 with their
// own sample.
TEST(Tracking, OnePreviousRecordMayContinueSeveral)
{
    resetEverything();
    putPrevious(0, {TAG_AST3, 100, 100});
    putCurrent(0, {TAG_AST3, 103, 100});
    putCurrent(1, {TAG_AST3, 97, 100});
    trackObjects();
    expectContinues(objectTable[0], 0, 3, 0);
    expectContinues(objectTable[1], 0, -3, 0);
}

// The ship keeps its facing sample and heading byte for byte, though a ship record lies 2 away in
// the previous table.
TEST(Tracking, TheShipRecordIsNeverChanged)
{
    resetEverything();
    putPrevious(0, {TAG_SHIP, 100, 100});
    putCurrent(0, {TAG_SHIP, 102, 100});
    GameObject &s = objectTable[0];
    s.historyCount = 1;
    s.historyIndex = 3;
    s.dxHistory[2] = -14;
    s.dyHistory[2] = 0;
    s.heading = 180;
    GameObject before = s;
    trackObjects();
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

// Records are 100 apart, in reverse order and moved -2 to 2 in x and 1 in y, so each has exactly
// one previous record in reach; all MAX_OBJECTS must match, the last included.
TEST(Tracking, FullTablesMatchEveryRecordUpToTheLast)
{
    resetEverything();
    const std::int32_t tags[] = {TAG_AST1, TAG_AST2, TAG_AST3, TAG_AST4, TAG_UFO, TAG_SHOT};
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        Obj o{tags[i % 6], 50.0 + 100 * (i % 8), 50.0 + 100 * (i / 8)};
        putPrevious(i, o);
        putCurrent(MAX_OBJECTS - 1 - i, {o.tag, o.x + (i % 5) - 2, o.y + 1});
    }
    trackObjects();
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        SCOPED_TRACE(i);
        expectContinues(objectTable[MAX_OBJECTS - 1 - i], i, (i % 5) - 2, 1);
    }
}

// The decoder's part of a cycle for one asteroid: save the table, clear it, place it.
void nextFrame(double x, double y)
{
    // The current table becomes the previous one before the new frame is placed, so the next
    // trackObjects continues this frame's history.
    std::memcpy(previousTable, objectTable, sizeof objectTable);
    std::memset(objectTable, 0, sizeof objectTable);
    putCurrent(0, {TAG_AST2, x, y});
}

TEST(Tracking, TheRingFillsToEightThenOverwritesTheOldest)
{
    resetEverything();
    putCurrent(0, {TAG_AST2, 100, 100});
    double x = 100;
    double y = 100;
    // Each move stays under the 9.5 limit: at most 9 across and 1 up or down, about 9.06.
    for (int n = 1; n <= 9; ++n) {  // sample n is (n, +1 or -1)
        x += n;
        y += (n % 2 != 0) ? 1 : -1;
        nextFrame(x, y);
        trackObjects();
        EXPECT_EQ(objectTable[0].historyCount, std::min(n, 8)) << "after match " << n;
        // The index advances to n mod 8 while the count stops at 8.
        EXPECT_EQ(objectTable[0].historyIndex, n % 8) << "after match " << n;
    }
    // After nine samples slot 0 holds the ninth, (9, 1), over the first, (1, 1); slots 1 to 7
    // still hold samples 2 to 8.
    const double dx[8] = {9, 2, 3, 4, 5, 6, 7, 8};
    const double dy[8] = {1, -1, 1, -1, 1, -1, 1, -1};
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(objectTable[0].dxHistory[s], dx[s]) << "slot " << s;
        EXPECT_EQ(objectTable[0].dyHistory[s], dy[s]) << "slot " << s;
    }
    // One frame 10 units away breaks the chain: the object starts again.
    nextFrame(x + 10, y);
    trackObjects();
    expectFresh(objectTable[0]);
}

// Tracking again against the same previous table rebuilds each matched record from its previous
// one, so records 0 to 2 come out byte for byte as after the first run and every lock changed in
// between is replaced; record 0 is back at 10.
TEST(Tracking, ASecondRunOnTheSameTablesChangesNoHistoryAndRestoresTheLock)
{
    resetEverything();
    putPrevious(0, {TAG_AST1, 100, 100});
    putPrevious(1, {TAG_AST4, 1020, 500});
    putPrevious(2, {TAG_SHOT, 500, 5});
    putCurrent(0, {TAG_AST1, 103, 96});   // direct pass
    putCurrent(1, {TAG_AST4, 3, 500});    // edge pass
    putCurrent(2, {TAG_SHOT, 500, 765});  // shot edge pass
    putCurrent(3, {TAG_UFO, 700, 700});   // no match
    trackObjects();
    GameObject first[4];
    std::memcpy(first, objectTable, sizeof first);

    // What the rest of the cycle may do in between: count down, lock a target.
    objectTable[0].fireLock -= 1;
    objectTable[1].fireLock = 25;
    objectTable[2].fireLock = 42;
    objectTable[3].fireLock = 25;
    trackObjects();

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&objectTable[i], &first[i], sizeof first[i]), 0) << "record " << i;
    EXPECT_EQ(objectTable[0].fireLock, 10);
    // The unmatched UFO gets no history on either run.
    EXPECT_EQ(objectTable[3].historyCount, 0);
    EXPECT_EQ(objectTable[3].historyIndex, 0);
    EXPECT_EQ(objectTable[3].dxHistory[0], 0.0);
}

} // namespace
