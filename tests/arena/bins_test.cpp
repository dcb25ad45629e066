// bins_test.cpp -- the one binning of the arena's histograms (--plot and the report's page), as a table of cases
#include "arena/bins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using arena::Bins, arena::binCounts, arena::histogramBins;

struct BinCase {
    const char *id;
    std::vector<double> values;
    std::vector<double> extras;   // marks and band ends
    double low;                   // the bins expected
    double width;
    int count;
    bool whole;
    std::vector<int> counts;      // of the values
};

// Whole numbers of a narrow range take a bin each, centred on it; other values twice the
// square root of their number of bins, 5 to 60, over their range with the extras.
const std::vector<BinCase> BIN_CASES = {
    {"ships-lost", {9, 10, 10, 14}, {}, 8.5, 1, 6, true, {1, 2, 0, 0, 0, 1}},
    {"one-whole-value", {7, 7}, {}, 6.5, 1, 1, true, {2}},
    {"whole-with-zero-mark", {3, 5}, {0}, -0.5, 1, 6, true, {0, 0, 0, 1, 0, 1}},
    {"whole-with-a-mean-between", {-2, 1}, {-0.5}, -2.5, 1, 4, true, {1, 0, 0, 1}},
    {"whole-sixty-wide", {0, 59}, {}, -0.5, 1, 60, true, {}},
    {"whole-too-wide-for-a-bin-each", {0, 60}, {}, 0, 12, 5, false, {1, 0, 0, 0, 1}},
    {"scores-four-runs", {100, 200, 300, 600}, {}, 100, 100, 5, false, {1, 1, 1, 0, 1}},
    {"fractions", {0.5, 1.5}, {}, 0.5, 0.2, 5, false, {1, 0, 0, 0, 1}},
    {"band-widens-the-range", {10.5, 11.5}, {0, 20}, 0, 4, 5, false, {0, 0, 2, 0, 0}},
    {"one-fractional-value", {2.5}, {}, 1.5, 0.4, 5, false, {0, 0, 1, 0, 0}},
    {"no-values", {}, {}, 0, 0.2, 5, false, {0, 0, 0, 0, 0}},
    {"no-values-but-marks", {}, {-10, 10}, -10, 4, 5, false, {0, 0, 0, 0, 0}},
    {"hundred-values", std::vector<double>(100, 0.25), {1.25}, 0.25, 0.05, 20, false, {}},
    {"ten-thousand-values-capped", std::vector<double>(10000, 0.5), {0}, 0, 0.5 / 60, 60, false, {}},
};

TEST(ArenaBins, ValuesFallInTheBinsOfOneRule)
{
    for (const BinCase &c : BIN_CASES) {
        SCOPED_TRACE(c.id);
        Bins bins = histogramBins(c.values, c.extras);
        EXPECT_DOUBLE_EQ(bins.low, c.low);
        EXPECT_DOUBLE_EQ(bins.width, c.width);
        EXPECT_EQ(bins.count, c.count);
        EXPECT_EQ(bins.whole, c.whole);
        std::vector<int> counts = binCounts(bins, c.values);
        if (!c.counts.empty()) {
            EXPECT_EQ(counts, c.counts);
        }
        int all = 0;
        for (int n : counts)
            all += n;
        EXPECT_EQ(all, static_cast<int>(c.values.size())) << "every value in a bin";
        for (double v : c.extras) {   // the marks fall within the bins' span
            EXPECT_GE(v, bins.low);
            EXPECT_LE(v, bins.high());
        }
    }
}

} // namespace
