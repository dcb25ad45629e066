// compare.cpp -- two arena results on the same seeds, run for run: a paired test
#include "arena/compare.h"

#include "arena/plot.h"
#include "arena/report.h"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace arena {

PairedTest pairedTest(const std::vector<double> &differences, bool higherIsBetter)
{
    PairedTest t{};
    t.seeds = static_cast<int>(differences.size());
    // Ties are only exact zeros. A nonzero difference counts as better when its sign agrees with
    // higherIsBetter: for ships lost (false), d = -1 is better.
    for (double d : differences) {
        t.mean += d;
        if (d == 0)
            ++t.ties;
        else if ((d > 0) == higherIsBetter)
            ++t.better;
        else
            ++t.worse;
    }
    // With no differences, everything stays zero and interval stays false.
    if (t.seeds == 0)
        return t;
    t.mean /= t.seeds;
    // One seed has no spread to measure, so the interval collapses onto the mean and interval
    // stays false.
    t.low = t.high = t.mean;
    if (t.seeds < 2)
        return t;
    double squares = 0;
    for (double d : differences)
        squares += (d - t.mean) * (d - t.mean);
    // Sample standard deviation (n - 1 in the denominator) over sqrt(n). For example, differences
    // 1 and 3 give mean 2, squares 2, deviation about 1.414 and standard error 1.0.
    double standardError = std::sqrt(squares / (t.seeds - 1)) / std::sqrt(static_cast<double>(t.seeds));
    boost::math::students_t distribution(static_cast<double>(t.seeds - 1));
    // The upper 2.5% point gives a two-sided 95% interval. With 1 degree of freedom q is about
    // 12.71, so the example above gives about -10.7 .. 14.7.
    double q = boost::math::quantile(boost::math::complement(distribution, 0.025));
    t.low = t.mean - q * standardError;
    t.high = t.mean + q * standardError;
    t.interval = true;
    return t;
}

namespace {

// The player to take from a file when none is named: its only one, or "real".
bool defaultPlayer(const std::vector<RunRow> &rows, const std::string &path, std::string *player, std::string *error)
{
    // The set folds repeated names, so a file holding one player many times counts as a single
    // name.
    std::set<std::string> names;
    for (const RunRow &r : rows)
        names.insert(r.player);
    if (names.size() == 1) {
        *player = *names.begin();
        return true;
    }
    if (names.count("real")) {
        *player = "real";
        return true;
    }
    *error = path + " holds several players and none is \"real\": name them with --players";
    return false;
}

// The runs of one player by seed; refuses a seed played twice and a missing player.
bool runsOf(const std::vector<RunRow> &rows, const std::string &player, const std::string &path,
            std::map<std::uint32_t, RunRow> *bySeed, std::string *error)
{
    for (const RunRow &r : rows) {
        if (r.player != player)
            continue;
        // emplace fails when the seed is already in the map, which is how a repeated seed is
        // caught.
        if (!bySeed->emplace(r.run.seed, r).second) {
            *error = path + " holds seed " + std::to_string(r.run.seed) + " twice for player " + player;
            return false;
        }
    }
    if (bySeed->empty()) {
        *error = path + " holds no run of player " + player;
        return false;
    }
    return true;
}

// The first seeds of one side that the other lacks, for the refusal.
std::string missingSeeds(const std::map<std::uint32_t, RunRow> &from, const std::map<std::uint32_t, RunRow> &in)
{
    std::string list;
    int shown = 0;
    // The map is ordered, so the lowest missing seeds come first. After five are listed, a sixth
    // missing seed appends " ..." and the loop stops.
    for (const auto &entry : from)
        if (!in.count(entry.first)) {
            if (shown++ == 5) {
                list += " ...";
                break;
            }
            list += (list.empty() ? "" : " ") + std::to_string(entry.first);
        }
    return list;
}

std::string signedNumber(double v)
{
    char text[32];
    // The + flag always writes a sign, e.g. 3 gives "+3.0", so the direction of B - A is visible.
    std::snprintf(text, sizeof text, "%+.1f", v);
    return text;
}

void printRow(const char *measure, const PairedTest &t)
{
    std::string interval = t.interval ? signedNumber(t.low) + " .. " + signedNumber(t.high) : "(one seed)";
    std::printf("%-11s %12s   %-26s %8d %8d %6d\n", measure, signedNumber(t.mean).c_str(), interval.c_str(), t.better,
                t.worse, t.ties);
}

} // namespace

// Reads both files, picks the two player names, gathers each side's runs by seed, then checks that
// the seed sets and frame counts match. It fills paired as it goes.
int pairResults(const CompareRequest &request, PairedRuns *paired, std::string *error)
{
    std::vector<RunRow> rowsA, rowsB;
    // Without a second file, both sides are read from fileA, and the players must then be named.
    const std::string &pathB = request.fileB.empty() ? request.fileA : request.fileB;
    paired->pathA = request.fileA;
    paired->pathB = pathB;
    // Read failures return 1; every pairing failure below returns 2.
    if (!readRuns(request.fileA, &rowsA, error) || !readRuns(pathB, &rowsB, error))
        return 1;
    std::string &playerA = paired->playerA, &playerB = paired->playerB;
    bool named = true;
    if (request.players.size() == 2) {
        playerA = request.players[0];
        playerB = request.players[1];
    } else if (request.players.size() == 1) {
        playerA = playerB = request.players[0];
    } else if (request.fileB.empty()) {
        *error = "one file: name its two players with --players A B";
        named = false;
    } else {
        // Each file's player is chosen on its own: its only player, or "real".
        named = defaultPlayer(rowsA, request.fileA, &playerA, error) && defaultPlayer(rowsB, pathB, &playerB, error);
    }
    std::map<std::uint32_t, RunRow> &a = paired->a, &b = paired->b;
    if (!named || !runsOf(rowsA, playerA, request.fileA, &a, error) || !runsOf(rowsB, playerB, pathB, &b, error))
        return 2;

    // Both directions are checked, so extra seeds on either side are reported.
    std::string onlyA = missingSeeds(a, b), onlyB = missingSeeds(b, a);
    if (!onlyA.empty() || !onlyB.empty()) {
        *error = "the results are for different seeds (only in A: " + (onlyA.empty() ? "none" : onlyA) +
                 "; only in B: " + (onlyB.empty() ? "none" : onlyB) + "); compare runs on the same seeds";
        return 2;
    }
    // runsOf has already refused an empty side, so begin() is valid. A's first run sets the length
    // every other run must match.
    long long frames = a.begin()->second.run.frames;
    for (const auto *side : {&a, &b})
        for (const auto &entry : *side)
            if (entry.second.run.frames != frames) {
                *error = "the runs are of different lengths (" + std::to_string(frames) + " and " +
                         std::to_string(entry.second.run.frames) + " frames, seed " + std::to_string(entry.first) +
                         "); compare runs of the same number of frames";
                return 2;
            }
    paired->frames = frames;
    return 0;
}

int compareResults(const CompareRequest &request)
{
    std::string error;
    PairedRuns paired;
    if (int code = pairResults(request, &paired, &error); code != 0) {
        std::fprintf(stderr, "asteroids-arena compare: %s\n", error.c_str());
        return code;
    }
    const std::string &playerA = paired.playerA, &playerB = paired.playerB, &pathB = paired.pathB;
    const std::map<std::uint32_t, RunRow> &a = paired.a, &b = paired.b;
    long long frames = paired.frames;

    std::vector<double> score, lost, asteroids;
    // Follows A's seeds. b.at cannot miss, since the seed sets were checked to be equal. Each
    // difference is B minus A.
    for (const auto &entry : a) {
        const RunRow &ra = entry.second, &rb = b.at(entry.first);
        score.push_back(static_cast<double>(rb.run.score - ra.run.score));
        lost.push_back(static_cast<double>(rb.run.shipsLost - ra.run.shipsLost));
        asteroids.push_back(static_cast<double>(rb.run.asteroids - ra.run.asteroids));
    }
    // The score test is kept because it also drives the verdict and the picture.
    PairedTest s = pairedTest(score, true);
    std::printf("A: %s in %s\nB: %s in %s\n%zu seeds paired, %lld frames each\n\n", playerA.c_str(),
                request.fileA.c_str(), playerB.c_str(), pathB.c_str(), a.size(), frames);
    std::printf("%-11s %12s   %-26s %8s %8s %6s\n", "per seed", "mean B-A", "95% confidence interval", "B better",
                "B worse", "ties");
    printRow("score", s);
    printRow("ships lost", pairedTest(lost, false));
    printRow("asteroids", pairedTest(asteroids, true));
    // Only the score's interval decides: it must lie wholly above or below zero for a verdict.
    const char *verdict = !s.interval        ? "no difference shown (one seed gives no interval)"
                          : s.low > 0        ? "better: B scores more than A"
                          : s.high < 0       ? "worse: B scores less than A"
                                             : "no difference shown";
    std::printf("\nverdict: %s\n", verdict);

    if (!request.plotPath.empty()) {
        PlotPanel panel;
        panel.caption = "score B - A per seed, " + std::to_string(a.size()) + " seeds; mean " + signedNumber(s.mean) +
                        (s.interval ? ", 95% interval " + signedNumber(s.low) + " .. " + signedNumber(s.high) : "");
        panel.values = score;
        // The band is shaded only when there is an interval. Otherwise it keeps its default 0..0,
        // which draws none.
        panel.marks = {{0.0, "0"}, {s.mean, "mean"}};
        if (s.interval) {
            panel.bandLow = s.low;
            panel.bandHigh = s.high;
        }
        // A picture that cannot be written returns 1, although the table is already printed.
        if (!plotPanels(request.plotPath, "B: " + playerB + " in " + pathB + " against A: " + playerA + " in " +
                                              request.fileA,
                        {panel}, &error)) {
            std::fprintf(stderr, "asteroids-arena compare: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace arena
