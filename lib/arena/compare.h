// compare.h -- two arena results on the same seeds, run for run: a paired test
#pragma once

#include "arena/report.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace arena {

// The per-seed differences of one measure, B minus A, and what they show.
struct PairedTest {
    int seeds;
    double mean;       // mean difference
    double low, high;  // its 95% confidence interval (both the mean when the differences agree)
    bool interval;     // false with fewer than two seeds
    int better, worse, ties;  // seeds on which B did better, worse, the same
};

// The paired test on the differences d = B - A: the mean, and Student's t interval
// with n - 1 degrees of freedom (Boost.Math's quantile).  higherIsBetter says which
// way a difference counts as better for B.
PairedTest pairedTest(const std::vector<double> &differences, bool higherIsBetter);

// What `asteroids-arena compare` was asked.
struct CompareRequest {
    std::string fileA;
    std::string fileB;                 // empty: the players are both in fileA
    std::vector<std::string> players;  // none, one (in both files) or two (A's, then B's)
    std::string plotPath;              // a picture of the score differences, or empty
};

// Two results' runs paired by seed: the players, and each one's runs by seed (the
// same seeds on both sides, every run of the same length).
struct PairedRuns {
    std::string playerA, playerB;
    std::string pathA, pathB;
    std::map<std::uint32_t, RunRow> a, b;
    long long frames = 0;
};

// Reads both results and pairs them as compare does.  Returns 0 when it did; otherwise
// 1 (a file cannot be read) or 2 (the runs cannot be paired), with *error set.
int pairResults(const CompareRequest &request, PairedRuns *paired, std::string *error);

// Reads both results, pairs the runs by seed and prints the comparison on standard
// output.  Returns 0 when it did; 1 when a file cannot be read or the picture cannot be
// written; 2 when the results cannot be paired (other seeds, other frame counts, a
// player missing or not named), with the reason on standard error.
int compareResults(const CompareRequest &request);

}  // namespace arena
