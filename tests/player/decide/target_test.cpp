// target_test.cpp -- target selection: distance and turn cost of every record, the cascade
#include "decide/target.h"
#include "support/object_setup.h"
#include "support/test_support.h"
#include "support/case_id.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// A namespace of its own: the test program compiles its files as one.
namespace {
namespace target_cases {

using case_print::PrintTo;

constexpr double SHIP_X = 300;
constexpr double SHIP_Y = 512;

class SelectTargetTest : public ::testing::Test {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

// --- measuring -----------------------------------------------------------------------

// The difference between heading and direction is wrapped once into -180..180; the
// object's predicted path stands still at (ship + offset).
struct TurnCase {
    const char *id;
    double heading;
    int dx, dy;         // from the ship to the predicted position
    int turnCost;
};

class TurnCostTable : public SelectTargetTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnCostTable, WrapsTheHeadingDifferenceOnce)
{
    const TurnCase &c = GetParam();
    GameObject &s = addRecord(TAG_SHIP, 512, 512);
    s.heading = c.heading;
    GameObject &rock = addRecord(TAG_AST1, 512 + c.dx, 512 + c.dy);
    setStillPath(rock, 512 + c.dx, 512 + c.dy);

    selectTarget();

    EXPECT_EQ(rock.turnCost, c.turnCost);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnCostTable,
    ::testing::Values(
        // direction -169.86: 170 - (-169.86) = 339.86 becomes -20.14
        TurnCase{"heading_170_direction_minus_170", 170, -492, -88, 5},
        TurnCase{"heading_minus_170_direction_170", -170, -492, 88, 5},
        TurnCase{"small_difference_unwrapped", 10, 492, 88, 0},
        TurnCase{"right_angle", 0, 0, 300, 22},
        // straight behind is -180 + a hair: the largest cost there is
        TurnCase{"straight_behind", 0, -300, 0, 44}),
    caseId);

// The turn is measured to the path point distance / 8 frames ahead: every other point
// of the path lies straight behind the ship, so only the right one gives turnCost 0.
struct LookAheadCase {
    const char *id;
    std::int32_t tag;
    double offset;      // present position, straight ahead of the ship
    int distance;
    int index;
};

class LookAheadTable : public SelectTargetTest, public ::testing::WithParamInterface<LookAheadCase> {};

TEST_P(LookAheadTable, MeasuresToThePathPointDistanceOverEight)
{
    const LookAheadCase &c = GetParam();
    GameObject &s = addRecord(TAG_SHIP, 10, 500);
    s.heading = 0;
    GameObject &record = addRecord(c.tag, 10 + c.offset, 500);
    setStillPath(record, 0, 500);
    record.pathX[c.index] = 500;

    selectTarget();

    EXPECT_EQ(record.distance, c.distance);
    EXPECT_EQ(record.turnCost, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookAheadTable,
    ::testing::Values(LookAheadCase{"distance_1000_reads_125", TAG_AST2, 1000, 1000, 125},
                      LookAheadCase{"distance_7_reads_0", TAG_AST1, 7, 7, 0},
                      LookAheadCase{"distance_7_9_truncates_to_7", TAG_AST1, 7.9, 7, 0},
                      LookAheadCase{"distance_8_reads_1", TAG_UFO, 8, 8, 1},
                      LookAheadCase{"shots_are_measured_too", TAG_SHOT, 100, 100, 12}),
    caseId);

TEST_F(SelectTargetTest, NoShipLeavesShipAndTargetNone)
{
    GameObject &rock = addRecord(TAG_AST1, 300, 300);
    setStillPath(rock, 300, 300);
    ship = target = &rock;   // left over from an earlier cycle

    selectTarget();

    EXPECT_EQ(ship, nullptr);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(rock.distance, 0);
}

TEST_F(SelectTargetTest, TheFirstShipRecordIsTheShip)
{
    GameObject &rock = addRecord(TAG_AST1, 300, 512);
    setStillPath(rock, 300, 512);
    GameObject &first = addRecord(TAG_SHIP, 200, 512);
    addRecord(TAG_SHIP, 250, 512);

    selectTarget();

    EXPECT_EQ(ship, &first);
    EXPECT_EQ(rock.distance, 100);
    EXPECT_EQ(target, &rock);
}

// --- the cascade -----------------------------------------------------------------------

// One record of a selection case.  Every object lies straight ahead of the ship (heading
// 0) at the given distance; its path stands still in the direction that costs `cost`.
struct Obj {
    std::int32_t tag;
    int distance;
    int cost;
    int kolf;
    int kolt;
    int fireLock;
};

struct CascadeCase {
    const char *id;
    std::vector<Obj> objects;
    int chosen;          // index into objects, -1 for no target
};

class CascadeTable : public SelectTargetTest, public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(CascadeTable, ChoosesTheExpectedRecord)
{
    const CascadeCase &c = GetParam();
    GameObject &s = addRecord(TAG_SHIP, SHIP_X, SHIP_Y);
    s.heading = 0;
    std::vector<GameObject *> records;
    for (const Obj &o : c.objects) {
        GameObject &r = addRecord(o.tag, SHIP_X + o.distance, SHIP_Y);
        // 4 degrees a unit; 2 more keeps clear of the rounding of a whole-number point
        double degrees = (4 * o.cost + 2) / 57.29577950560105;
        setStillPath(r, static_cast<int>(std::lround(SHIP_X + 250 * std::cos(degrees))),
                     static_cast<int>(std::lround(SHIP_Y - 250 * std::sin(degrees))));
        r.kolf = o.kolf;
        r.kolt = o.kolt;
        r.fireLock = o.fireLock;
        records.push_back(&r);
    }

    selectTarget();

    ASSERT_EQ(ship, &s);
    for (size_t i = 0; i < records.size(); ++i) {
        ASSERT_EQ(records[i]->distance, c.objects[i].distance) << "record " << i;
        ASSERT_EQ(records[i]->turnCost, c.objects[i].cost) << "record " << i;
    }
    EXPECT_EQ(target, c.chosen < 0 ? nullptr : records[static_cast<size_t>(c.chosen)]);
}

constexpr std::int32_t A = TAG_AST1;
constexpr std::int32_t U = TAG_UFO;

INSTANTIATE_TEST_SUITE_P(
    Cases, CascadeTable,
    ::testing::Values(
        //            tag dist cost kolf kolt lock
        CascadeCase{"collision_beats_near_ufo",
                    {{U, 100, 0, 0, 0, 0}, {A, 400, 3, 1, 127, 0}}, 1},
        CascadeCase{"collision_kolt_128_outside_window_runner_up_not_tried",
                    {{A, 600, 0, 1, 128, 0}, {A, 100, 40, 1, 100, 0}, {A, 500, 0, 0, 0, 0}}, 2},
        CascadeCase{"collision_kolt_0_outside_window",
                    {{A, 600, 0, 1, 0, 0}, {A, 500, 0, 0, 0, 0}}, 1},
        CascadeCase{"collision_best_locked_runner_up_not_tried",
                    {{A, 600, 0, 1, 10, 3}, {A, 400, 0, 1, 20, 0}, {A, 50, 0, 0, 0, 0}}, 2},
        CascadeCase{"collision_tie_earlier_is_tested",
                    {{A, 600, 1, 1, 10, 3}, {A, 400, 0, 1, 11, 0}, {A, 50, 0, 0, 0, 0}}, 2},
        CascadeCase{"collision_smallest_cost_plus_kolt",
                    {{A, 50, 10, 1, 30, 0}, {A, 600, 2, 1, 36, 0}}, 1},
        CascadeCase{"near_ufo_at_255_beats_best_aim",
                    {{A, 10, 0, 0, 0, 0}, {U, 255, 20, 0, 0, 0}}, 1},
        CascadeCase{"near_ufo_takes_the_first",
                    {{U, 300, 0, 0, 0, 0}, {U, 100, 0, 0, 0, 3}, {U, 255, 0, 0, 0, 0}, {U, 200, 0, 0, 0, 0}}, 2},
        CascadeCase{"ufo_at_256_by_any_ufo",
                    {{A, 10, 0, 0, 0, 0}, {U, 256, 20, 0, 0, 0}}, 1},
        CascadeCase{"ufo_at_256_is_not_near",
                    {{U, 256, 0, 0, 0, 0}, {U, 400, 0, 0, 0, 0}}, 1},
        CascadeCase{"any_ufo_takes_the_last",
                    {{U, 300, 0, 0, 0, 0}, {U, 400, 0, 0, 0, 0}, {U, 500, 0, 0, 0, 7}, {A, 10, 0, 0, 0, 0}}, 1},
        CascadeCase{"best_aim_400_vs_350",
                    {{A, 100, 10, 0, 0, 0}, {A, 350, 0, 0, 0, 0}}, 1},
        CascadeCase{"best_aim_tie_keeps_the_earlier",
                    {{A, 130, 1, 0, 0, 0}, {A, 160, 0, 0, 0, 0}}, 0},
        CascadeCase{"best_aim_skips_locked",
                    {{A, 10, 0, 0, 0, 1}, {A, 700, 0, 0, 0, 0}}, 1},
        CascadeCase{"all_locked_no_target",
                    {{A, 10, 0, 1, 5, 2}, {U, 100, 0, 0, 0, 9}, {A, 300, 0, 0, 0, 1}}, -1},
        CascadeCase{"shots_never_chosen",
                    {{TAG_SHOT, 10, 0, 1, 5, 0}, {TAG_SHOT, 20, 0, 0, 0, 0}}, -1}),
    caseId);

} // namespace target_cases
} // namespace
