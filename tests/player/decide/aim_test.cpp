// aim_test.cpp -- aiming and fire control, and the ShotTab listing at start-up
#include "decide/aim.h"
#include "decide/decide.h"
#include "decide/target.h"
#include "run/run.h"
#include "support/object_setup.h"
#include "support/test_support.h"
#include "trace/trace.h"
#include "track/predict.h"
#include "support/case_id.h"
#include "support/programs.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <utility>

namespace {

using case_print::PrintTo;

// The ship sits here in every AimTest case; targets and path points are placed relative to it.
constexpr double SHIP_X = 500;
constexpr double SHIP_Y = 500;

// The functions under test read and write globals (ship, counts, key flags), so every test starts
// from, and leaves behind, a full reset.
class AimTest : public ::testing::Test {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }

    // The ship at (SHIP_X, SHIP_Y) and a target at (SHIP_X + range, SHIP_Y) whose path
    // stands still at the ship's position plus (pathDx, pathDy).
    void place(double heading, std::int32_t tag, int range, int pathDx, int pathDy)
    {
        // The target's present position is set, but aiming follows its path: LeadTable places the
        // two on opposite sides and still expects a shot with no turn.
        ship = &addRecord(TAG_SHIP, SHIP_X, SHIP_Y);
        ship->heading = heading;
        target = &addRecord(tag, SHIP_X + range, SHIP_Y);
        target->distance = range;
        setStillPath(*target, static_cast<int>(SHIP_X) + pathDx, static_cast<int>(SHIP_Y) + pathDy);
    }
};

// One aiming case: the ship's heading, the target kind, range and still path offset, the asteroid
// and own-shot counts, and the expected turn, fire and lock.
struct AimCase {
    const char *id;
    double heading;
    std::int32_t tag;
    int range;
    int pathDx, pathDy;
    int asteroids;
    int ownShots;
    int left, right, fire;
    int fireLock;
};

class AimTable : public AimTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(AimTable, TurnsOrFiresAndLocks)
{
    const AimCase &c = GetParam();
    place(c.heading, c.tag, c.range, c.pathDx, c.pathDy);
    // The asteroid count changes only the lock divisor in these rows.
    asteroidCount = c.asteroids;
    ownShotCount = c.ownShots;

    aimAndFire();

    EXPECT_EQ(turnLeft, c.left);
    EXPECT_EQ(turnRight, c.right);
    // The own-shot rows require firing at 3 shots already in flight and no fire and no lock at 4.
    EXPECT_EQ(wantFire, c.fire);
    // The lock rows agree with range * 3 / divisor for an asteroid and range / divisor for a UFO,
    // with the divisor 40 up to 10 asteroids, 30 from 11 to 20 and 20 from 21. For example, 400 *
    // 3 / 30 = 40 at 11 asteroids, and 35 / 40 = 0 for the UFO.
    EXPECT_EQ(target->fireLock, c.fireLock);
    // Aiming alone never asks for thrust or hyperspace.
    EXPECT_EQ(wantThrust + wantHyperspace, 0);
}

// Short names keep the table's columns narrow.
constexpr std::int32_t A = TAG_AST3;
constexpr std::int32_t U = TAG_UFO;

// The path (300, 0) lies at direction 0. The rows treat the error as heading minus direction,
// wrapped into ±180: ±3.5 fires and ±3.7 turns, with a negative error turning left. For example,
// heading -175 with direction 10.03 gives -185.03, which wraps to 174.97 and turns right.
INSTANTIATE_TEST_SUITE_P(
    Cases, AimTable,
    ::testing::Values(
        //     id                        heading tag range  path      ast shots  L  R  F lock
        AimCase{"error_minus_3_5_fires",     -3.5, A, 300, 300, 0,  15, 0,  0, 0, 1, 30},
        AimCase{"error_plus_3_5_fires",       3.5, A, 300, 300, 0,  15, 0,  0, 0, 1, 30},
        AimCase{"error_minus_3_7_left",      -3.7, A, 300, 300, 0,  15, 0,  1, 0, 0, 0},
        AimCase{"error_plus_3_7_right",       3.7, A, 300, 300, 0,  15, 0,  0, 1, 0, 0},
        // direction -179.0002: 357.0002 wraps to -2.9998
        AimCase{"heading_178_direction_minus_179_aligned", 178, A, 300, -573, -10, 15, 0, 0, 0, 1, 30},
        AimCase{"heading_minus_178_direction_179_aligned", -178, A, 300, -573, 10, 15, 0, 0, 0, 1, 30},
        // direction -174.97: 352.97 wraps to -7.03, so LEFT, not RIGHT
        AimCase{"wrapped_error_turns_the_short_way", 178, A, 300, -500, -44, 15, 0, 1, 0, 0, 0},
        // direction 10.03: -185.03 wraps to 174.97, so RIGHT, not LEFT
        AimCase{"error_minus_185_turns_right", -175, A, 300, 492, 87, 15, 0, 0, 1, 0, 0},
        AimCase{"lock_asteroid_300_with_15",    0, A, 300, 300, 0, 15, 0,  0, 0, 1, 30},
        AimCase{"lock_ufo_300_with_15",         0, U, 300, 300, 0, 15, 0,  0, 0, 1, 10},
        AimCase{"lock_ufo_35_with_5_is_0",      0, U, 35,  35,  0,  5, 0,  0, 0, 1, 0},
        AimCase{"divisor_40_at_10_asteroids",   0, A, 400, 400, 0, 10, 0,  0, 0, 1, 30},
        AimCase{"divisor_30_at_11_asteroids",   0, A, 400, 400, 0, 11, 0,  0, 0, 1, 40},
        AimCase{"divisor_30_at_20_asteroids",   0, A, 400, 400, 0, 20, 0,  0, 0, 1, 40},
        AimCase{"divisor_20_at_21_asteroids",   0, A, 400, 400, 0, 21, 0,  0, 0, 1, 60},
        AimCase{"three_own_shots_fire",         0, A, 300, 300, 0, 15, 3,  0, 0, 1, 30},
        AimCase{"four_own_shots_no_shot",       0, A, 300, 300, 0, 15, 4,  0, 0, 0, 0}),
    caseId);

// The path is read distance / 8.9 frames ahead, from the present distance: every other
// path point lies straight behind the ship, which would turn it instead of firing.
struct LeadCase {
    // The index is the range / 8.9 truncated: 100 / 8.9 = 11.2 reads 11, 9 / 8.9 = 1.01 reads 1
    // and 5 / 8.9 reads 0.
    const char *id;
    int range;
    int index;
};

class LeadTable : public AimTest, public ::testing::WithParamInterface<LeadCase> {};

TEST_P(LeadTable, AimsThroughThePathPointDistanceOverEightNine)
{
    const LeadCase &c = GetParam();
    // Every path point is set 200 behind the ship (heading 0 faces +x), then only the expected
    // index is moved 200 ahead. A fire with no turn therefore proves that this index was the one
    // read.
    place(0, TAG_AST1, c.range, -200, 0);
    target->pathX[c.index] = static_cast<int>(SHIP_X) + 200;

    aimAndFire();

    EXPECT_EQ(wantFire, 1);
    EXPECT_EQ(turnLeft + turnRight, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeadTable,
                         ::testing::Values(LeadCase{"range_100_reads_11", 100, 11},
                                           LeadCase{"range_5_reads_0", 5, 0},
                                           LeadCase{"range_9_reads_1", 9, 1},
                                           LeadCase{"range_500_reads_56", 500, 56}),
                         caseId);

TEST_F(AimTest, ShotLineShowsHeadingAndNoKeys)
{
    // Only the shots trace flag is set, so this line is the whole expected output.
    TraceCapture trace(TRACE_SHOTS);
    place(45, TAG_AST1, 300, 100, 100);

    aimAndFire();

    ASSERT_EQ(wantFire, 1);
    // The line gives the heading to two decimals, the turn flags and AstKeys in hex. AstKeys is
    // still 0x00 after a fire decision, so aiming does not build the key byte.
    EXPECT_EQ(trace.text(), "*Shot initiated: a= 45.00 L=0 R=0 AstKeys=0x00\n");
}

// A case that must write no shot line: a fire traced without the shots flag, a heading of 10 that
// turns instead of firing, or four shots already in flight.
struct QuietCase {
    const char *id;
    int flags;
    double heading;
    int ownShots;
};

class QuietTable : public AimTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietTable, WritesNoShotLine)
{
    const QuietCase &c = GetParam();
    TraceCapture trace(c.flags);
    place(c.heading, TAG_AST1, 300, 300, 0);
    ownShotCount = c.ownShots;

    aimAndFire();

    EXPECT_EQ(trace.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietTable,
                         ::testing::Values(QuietCase{"fired_without_the_flag", TRACE_KEYS | TRACE_LISTING, 0, 0},
                                           QuietCase{"turning", TRACE_SHOTS, 10, 0},
                                           QuietCase{"four_own_shots", TRACE_SHOTS, 0, 4}),
                         caseId);

// --- ShotTab ---------------------------------------------------------------------------

std::vector<std::string> lines(const std::string &text)
{
    // Each line keeps a newline, even a last line that had none, so it compares equal to a full
    // expected line.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line + "\n");
    return out;
}

TEST(ShotTab, ListingMatchesTheKnownLines)
{
    resetEverything();
    // Flags 0 still captures the listing, which is written regardless of the trace flags.
    TraceCapture trace(0);   // no flag is needed for the listing

    computeShotTab();

    std::vector<std::string> got = lines(trace.text());
    // 87 lines, one per entry from 0 to 86; the checks below pick entries from both ends.
    ASSERT_EQ(got.size(), 87u);
    EXPECT_EQ(got[0], "ShotTab[ 0] =   14.00,   0.00    0.00     0.00\n");
    EXPECT_EQ(got[1], "ShotTab[ 1] =   14.00,   0.00    0.00     3.63\n");
    EXPECT_EQ(got[2], "ShotTab[ 2] =   14.25,   1.50    6.01     8.13\n");
    EXPECT_EQ(got[43], "ShotTab[43] =  -14.00,   0.00  180.00  -178.21\n");
    EXPECT_EQ(got[46], "ShotTab[46] =  -13.75,  -2.75 -168.69  -106.50\n");
    EXPECT_EQ(got[86].substr(0, 12), "ShotTab[86] ");
}

// The whole listing against tests/data/shottab.golden.  To rewrite the golden file on
// purpose, run this test with AST_UPDATE_GOLDEN=1 and review the difference.
TEST(ShotTab, ListingMatchesTheGoldenFile)
{
    resetEverything();
    TraceCapture trace(31);

    computeShotTab();

    const std::string golden = std::string(TEST_DATA_DIR) + "/shottab.golden";
    // In update mode the file is rewritten from this run and the test is skipped, so it never
    // compares against what it just wrote.
    if (std::getenv("AST_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary) << trace.text();
        GTEST_SKIP() << "rewrote " << golden;
    }
    std::string expected = readFile(golden);
    // An empty read is treated as a missing file rather than as an empty listing.
    ASSERT_FALSE(expected.empty()) << "missing " << golden;
    EXPECT_EQ(trace.text(), expected);
}

TEST(ShotTab, AnglesAreComputedWithoutATraceFile)
{
    resetEverything();
    // Cleared first, so passing values show that computeShotTab wrote them, and that no trace
    // capture is needed for that.
    for (int i = 0; i < SHOT_DIRECTIONS; ++i)
        ShotTab[i].shotAngle = 0;

    computeShotTab();

    EXPECT_NEAR(ShotTab[1].shotAngle, 3.63, 0.005);
    EXPECT_NEAR(ShotTab[43].shotAngle, -178.21, 0.005);
    EXPECT_NEAR(ShotTab[64].shotAngle, -90.0, 0.005);
}

// Checks on the table's own data, so that a mistyped row shows.
TEST(ShotTab, EveryFacingAngleIsItsVectorsHeadingToTheHundredth)
{
    std::set<std::pair<double, double>> facings;
    for (int i = 0; i < SHOT_DIRECTIONS; ++i) {
        const ShotTabEntry &e = ShotTab[i];
        // 57.29577950560105 is 180 / pi, so this is the facing vector's heading in degrees,
        // compared after rounding to hundredths.
        double angle = std::atan2(e.facingY, e.facingX) * 57.29577950560105;
        EXPECT_NEAR(e.facingAngle, std::round(angle * 100) / 100, 1e-9) << "entry " << i;
        facings.insert({e.facingX, e.facingY});

        int totalX = 0, totalY = 0;
        for (const auto &step : e.shotSteps) {
            // Each of the eight steps moves between 6 and 9 units.
            EXPECT_GE(std::hypot(step[0], step[1]), 6.0) << "entry " << i;
            EXPECT_LE(std::hypot(step[0], step[1]), 9.0) << "entry " << i;
            totalX += step[0];
            totalY += step[1];
        }
        double length = std::hypot(e.offsetX, e.offsetY);
        EXPECT_GE(length, 18.0) << "entry " << i;
        EXPECT_LE(length, 24.0) << "entry " << i;
        // the offset points the way the shot flies
        EXPECT_GT(e.offsetX * totalX + e.offsetY * totalY, 0.9 * length * std::hypot(totalX, totalY))
            << "entry " << i;
    }
    // Entries may repeat a facing, but exactly 63 distinct facing vectors must occur.
    EXPECT_EQ(facings.size(), 63u);
}

// The entries known in full: offset pair and the eight steps.
struct FullEntry {
    // The expected start offset and the SHOT_STEPS steps, as (x, y) pairs, for one entry.
    int index;
    int offsetX, offsetY;
    int steps[SHOT_STEPS][2];
};

TEST(ShotTab, EntriesKnownInFull)
{
    // Entry 0 sums to 8 * 7 + 7 = 63 along +x. Entry 64 points straight down -y. Entries 42 and 43
    // show that steps along one axis may carry single-unit sideways corrections.
    const FullEntry full[] = {
        {0, 19, 0, {{8, 0}, {8, 0}, {8, 0}, {8, 0}, {8, 0}, {7, 0}, {8, 0}, {8, 0}}},
        {1, 19, 1, {{8, 0}, {8, 1}, {8, 0}, {8, 1}, {8, 0}, {7, 1}, {8, 0}, {8, 1}}},
        {21, 0, 19, {{0, 8}, {0, 8}, {0, 8}, {0, 8}, {0, 8}, {1, 7}, {0, 8}, {0, 8}}},
        {42, -20, 0, {{-8, 1}, {-8, 0}, {-8, 1}, {-8, 0}, {-8, 0}, {-8, 1}, {-8, 0}, {-8, 0}}},
        {43, -20, -1, {{-8, 0}, {-8, -1}, {-8, 0}, {-8, 0}, {-8, 0}, {-8, -1}, {-8, 0}, {-8, 0}}},
        {64, 0, -20, {{0, -8}, {0, -8}, {0, -8}, {0, -8}, {0, -8}, {0, -8}, {0, -8}, {0, -8}}},
    };
    for (const FullEntry &f : full) {
        const ShotTabEntry &e = ShotTab[f.index];
        EXPECT_EQ(e.offsetX, f.offsetX) << "entry " << f.index;
        EXPECT_EQ(e.offsetY, f.offsetY) << "entry " << f.index;
        for (int k = 0; k < SHOT_STEPS; ++k) {
            EXPECT_EQ(e.shotSteps[k][0], f.steps[k][0]) << "entry " << f.index << " step " << k;
            EXPECT_EQ(e.shotSteps[k][1], f.steps[k][1]) << "entry " << f.index << " step " << k;
        }
    }
}

} // namespace
