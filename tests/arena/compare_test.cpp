// compare_test.cpp -- asteroids-arena compare on small results made by hand
#include "arena/compare.h"
#include "support/process.h"
#include "support/programs.h"
#include "arena/report.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

using arena::PROGRAM_EXITED, arena::PairedTest, arena::RESULT_FIELDS, arena::RunResult,
      arena::RunRow, arena::TablePlayer, arena::pairedTest, arena::readRuns,
      arena::resultFromFields, arena::tableJson;

namespace {

// One run of a hand-made result.
struct Run {
    const char *player;
    std::uint32_t seed;
    int frames;
    long long score;
    int lost;
    int asteroids;
};

// A result file as the arena writes it.
std::string writeResult(const std::string &path, const std::vector<Run> &runs)
{
    // The header takes frames and first_seed from the first run, or zero when there are none, and
    // seeds is the number of runs; with no runs the "runs" key is never created.
    nlohmann::json json = {{"frames", runs.empty() ? 0 : runs[0].frames},
                           {"seeds", runs.size()},
                           {"first_seed", runs.empty() ? 0 : runs[0].seed}};
    // Each run is written as a full snake_case record, and the counts Run does not hold get fixed
    // values: one game, a best game equal to the score, 100 shots, no saucers or jumps, and the
    // ship present in every frame.
    for (const Run &r : runs)
        json["runs"].push_back({{"player", r.player},
                                {"seed", r.seed},
                                {"frames", r.frames},
                                {"games", 1},
                                {"score", r.score},
                                {"best_game", r.score},
                                {"ships_lost", r.lost},
                                {"asteroids_destroyed", r.asteroids},
                                {"saucers_destroyed", 0},
                                {"shots_fired", 100},
                                {"hyperspace_survived", 0},
                                {"hyperspace_failed", 0},
                                {"frames_with_ship", r.frames}});
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is handed to a child process.
    std::ofstream(path) << json.dump(2) << "\n";
    return path;
}

// Five seeds of the real player at 37000 frames each, the side A that most cases compare against.
const std::vector<Run> BASE = {
    {"real", 1, 37000, 100000, 9, 1000}, {"real", 2, 37000, 110000, 10, 1050}, {"real", 3, 37000, 95000, 12, 990},
    {"real", 4, 37000, 105000, 8, 1020}, {"real", 5, 37000, 99000, 11, 1010},
};

std::vector<Run> changed(std::vector<Run> runs, long long score, int lost, int asteroids)
{
    for (Run &r : runs) {
        r.score += score;
        r.lost += lost;
        r.asteroids += asteroids;
    }
    return runs;
}

struct CompareCase {
    const char *id;
    std::vector<Run> a, b;               // b empty: one file, two players
    // Appended after the file paths on the command line.
    std::vector<std::string> options;
    // 0 when compare succeeds; 2 for results it refuses to pair.
    int code;
    std::vector<std::string> shown;      // on standard output (exit 0) or standard error
};

// Shown texts are searched for as substrings, so their column spacing must match exactly. In the
// noise case the differences 1 to 5 give a mean of +3.0 and an interval of 3 +- 1.96, shown as
// +1.0 .. +5.0. In the case shifted down, one more ship lost and three fewer asteroids both count
// as worse on all five seeds.
const CompareCase CASES[] = {
    {"equal", BASE, BASE, {}, 0,
     {"5 seeds paired, 37000 frames each", "score               +0.0   +0.0 .. +0.0                      0        0      5",
      "verdict: no difference shown"}},
    {"shifted up by a constant", BASE, changed(BASE, 250, 0, 0), {}, 0,
     {"score             +250.0   +250.0 .. +250.0                  5        0      0", "verdict: better"}},
    {"shifted down, more ships lost, fewer asteroids", BASE, changed(BASE, -40, 1, -3), {}, 0,
     {"score              -40.0", "ships lost          +1.0   +1.0 .. +1.0                      0        5      0",
      "asteroids           -3.0   -3.0 .. -3.0                      0        5      0", "verdict: worse"}},
    {"noise around a difference", BASE,
     {{"real", 1, 37000, 100001, 9, 1000}, {"real", 2, 37000, 110002, 10, 1050}, {"real", 3, 37000, 95003, 12, 990},
      {"real", 4, 37000, 105004, 8, 1020}, {"real", 5, 37000, 99005, 11, 1010}},
     {}, 0, {"score               +3.0   +1.0 .. +5.0                      5        0      0", "verdict: better"}},
    {"two players of one file", {{"real", 1, 9000, 5000, 1, 60}, {"real", 2, 9000, 5200, 0, 70},
                                 {"spin", 1, 9000, 900, 3, 12}, {"spin", 2, 9000, 1000, 3, 14}},
     {}, {"--players", "real", "spin"}, 0, {"A: real in", "B: spin in", "2 seeds paired, 9000 frames each",
                                               "B better  B worse   ties", "0        2      0"}},
    {"one file without players named", BASE, {}, {}, 2, {"name its two players with --players"}},
    {"mismatched seeds", BASE,
     {{"real", 1, 37000, 1, 1, 1}, {"real", 2, 37000, 1, 1, 1}, {"real", 3, 37000, 1, 1, 1},
      {"real", 4, 37000, 1, 1, 1}, {"real", 6, 37000, 1, 1, 1}},
     {}, 2, {"different seeds (only in A: 5; only in B: 6)"}},
    {"mismatched frame counts", BASE,
     {{"real", 1, 37000, 1, 1, 1}, {"real", 2, 37000, 1, 1, 1}, {"real", 3, 6000, 1, 1, 1},
      {"real", 4, 37000, 1, 1, 1}, {"real", 5, 37000, 1, 1, 1}},
     {}, 2, {"different lengths (37000 and 6000 frames, seed 3)"}},
    {"a player missing", BASE, BASE, {"--players", "spin"}, 2, {"holds no run of player spin"}},
};

TEST(Compare, HandMadeResults)
{
    // The counter n gives each case its own A, B, output and error files in one fresh directory.
    const std::string dir = freshTestDir("arena-compare");
    int n = 0;
    for (const CompareCase &c : CASES) {
        std::string a = writeResult(dir + "/a" + std::to_string(n) + ".json", c.a);
        // The order is: compare, then file A, then file B if the case has one, then the options.
        std::vector<std::string> argv = {ARENA_PROGRAM, "compare", a};
        if (!c.b.empty())
            argv.push_back(writeResult(dir + "/b" + std::to_string(n) + ".json", c.b));
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        std::string out = dir + "/" + std::to_string(n) + ".out", err = dir + "/" + std::to_string(n) + ".err";
        ++n;
        int code = ChildProcess(argv, out, err).wait(60);
        // On a wrong exit code, both outputs are attached to show why.
        EXPECT_EQ(code, c.code) << c.id << "\n" << readFile(out) << readFile(err);
        // The expected texts are looked for on standard output when the case expects success, and
        // on standard error otherwise.
        std::string shown = readFile(c.code == 0 ? out : err);
        for (const std::string &text : c.shown)
            EXPECT_NE(shown.find(text), std::string::npos) << c.id << ": wanted \"" << text << "\" in\n" << shown;
    }
}

// Every JSON an arena wrote reads back: today's (snake_case, as written from the results
// themselves), the camelCase of the arena before, and the first arena's, with only the
// counts compare needs.  A run without one of those is refused.
TEST(Compare, ResultFilesOfEveryStyleLoad)
{
    // These values match the camelCase record below field for field, so both styles must load to
    // the same result.
    RunResult full{ArenaPlayer::Spin, 7, 6000, 3, 14250, 6010, 11, 412, 2, 3011, 4, 1, 5123};
    const std::string dir = freshTestDir("arena-json-styles");
    // The current style is produced by tableJson itself from one spin run, so this case follows
    // whatever the writer emits.
    std::ofstream(dir + "/today.json") << tableJson({full}, {TablePlayer{ArenaPlayer::Spin, -1, "spin"}}, 6000, 1).dump(2);
    struct Style {
        const char *id;
        std::string json;
        bool loads;
        RunResult expected;
    };
    // Only the counts the first arena wrote are set; every other count is zero.
    RunResult counted{ArenaPlayer::Real, 5, 37000, 0, 101230, 0, 9, 1003, 0, 0, 0, 0, 0};
    const Style STYLES[] = {
        {"today", readFile(dir + "/today.json"), true, full},
        {"camelCase", R"({"frames": 6000, "seeds": 1, "firstSeed": 7, "runs": [{"player": "spin", "seed": 7,
            "frames": 6000, "games": 3, "score": 14250, "bestGame": 6010, "shipsLost": 11,
            "asteroidsDestroyed": 412, "saucersDestroyed": 2, "shotsFired": 3011, "hyperspaceSurvived": 4,
            "hyperspaceFailed": 1, "framesWithShip": 5123}]})", true, full},
        {"first arena", R"({"runs": [{"player": "real", "seed": 5, "frames": 37000, "score": 101230,
            "shipsLost": 9, "asteroidsDestroyed": 1003}]})", true, counted},
        {"no score", R"({"runs": [{"player": "real", "seed": 5, "frames": 37000, "shipsLost": 9,
            "asteroidsDestroyed": 1003}]})", false, {}},
        {"no runs", R"({"frames": 6000})", false, {}},
    };
    for (const Style &style : STYLES) {
        const std::string path = dir + "/" + style.id + ".json";
        std::ofstream(path) << style.json;
        std::vector<RunRow> rows;
        std::string error;
        // The first style whose load outcome is wrong stops the test, and the message names the
        // style and the error.
        ASSERT_EQ(readRuns(path, &rows, &error), style.loads) << style.id << ": " << error;
        if (!style.loads) {
            // A refused file's error must name its path.
            EXPECT_NE(error.find(path), std::string::npos) << style.id << ": " << error;
            continue;
        }
        // Every loadable style holds exactly one run.
        ASSERT_EQ(rows.size(), 1u) << style.id;
        EXPECT_EQ(rows[0].player, arenaPlayerName(style.expected.player)) << style.id;
        EXPECT_TRUE(rows[0].run == style.expected) << style.id;
    }

    // Between processes a result passes whole, a program's run that failed too.
    RunResult failed = full;
    failed.player = ArenaPlayer::Program;
    failed.program = 1;
    failed.failure = PROGRAM_EXITED;
    failed.failureCode = -9;
    // Each result is packed into an array of RESULT_FIELDS long longs and unpacked again, and must
    // come back equal.
    for (const RunResult &r : {full, failed}) {
        long long fields[RESULT_FIELDS];
        resultToFields(r, fields);
        EXPECT_TRUE(resultFromFields(fields) == r);
    }
}

// The interval comes from Student's t with n - 1 degrees of freedom: for the
// differences 1 to 5, 3 +- 2.776445 * sqrt(2.5 / 5).
TEST(Compare, PairedTestInterval)
{
    // Here the sample variance is 2.5, so the standard error is sqrt(0.5) = 0.7071, and times
    // 2.776445 that gives the half width 1.963243.
    PairedTest t = pairedTest({1, 2, 3, 4, 5}, true);
    EXPECT_TRUE(t.interval);
    EXPECT_DOUBLE_EQ(t.mean, 3.0);
    EXPECT_NEAR(t.low, 3.0 - 1.963243, 1e-5);
    EXPECT_NEAR(t.high, 3.0 + 1.963243, 1e-5);
    // With false as the second argument, the one negative difference counts as better and the two
    // zeros as ties.
    PairedTest fewer = pairedTest({-2, 0, 0}, false);
    EXPECT_EQ(fewer.better, 1);
    EXPECT_EQ(fewer.worse, 0);
    EXPECT_EQ(fewer.ties, 2);
    // A single difference leaves zero degrees of freedom, so no interval is given.
    EXPECT_FALSE(pairedTest({7}, true).interval);
}

// The pictures: the arena's score distributions and compare's differences, SVG and PNG.
TEST(Compare, Pictures)
{
    const std::string dir = freshTestDir("arena-pictures");
    // B scores 300 more than A on every seed, with the other counts the same.
    std::string a = writeResult(dir + "/a.json", BASE), b = writeResult(dir + "/b.json", changed(BASE, 300, 0, 0));
    EXPECT_EQ(ChildProcess({ARENA_PROGRAM, "compare", a, b, "--plot", dir + "/diff.svg"}, dir + "/c.out", dir + "/c.err")
                  .wait(60),
              0);
    EXPECT_NE(readFile(dir + "/diff.svg").find("<svg"), std::string::npos);
    // The arena itself is run here with two players, two seeds of 500 frames and one job, writing
    // a PNG that is checked by its eight-byte signature.
    EXPECT_EQ(ChildProcess({ARENA_PROGRAM, "--seeds", "2", "--frames", "500", "-p", "spin", "-p", "idle", "--jobs", "1",
                            "--plot", dir + "/scores.png"},
                           dir + "/p.out", dir + "/p.err")
                  .wait(60),
              0);
    EXPECT_EQ(readFile(dir + "/scores.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    // A plot path with any other extension makes the program exit with 1, and it says why on
    // standard error.
    EXPECT_EQ(ChildProcess({ARENA_PROGRAM, "--seeds", "1", "--frames", "10", "--plot", dir + "/scores.gif"},
                           dir + "/g.out", dir + "/g.err")
                  .wait(60),
              1);
    EXPECT_NE(readFile(dir + "/g.err").find("must end in .svg or .png"), std::string::npos);
}

} // namespace
