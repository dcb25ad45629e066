// arena_main.cpp -- asteroids-arena: many seeded runs of a player against the game model, as a table
#include "arena.h"

#include "net/host.h"
#include "version/version.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// 602 seconds at 61.5 frames per second is 37023 frames, rounded down to 37000.
constexpr int DEFAULT_FRAMES = 37000;  // one run of 602 seconds at 61.5 frames per second

struct Summary {
    double mean;
    double median;
    long long min;
    long long max;
};

// Works on a sorted copy of the scores. An empty list returns a zero-filled Summary. The median of
// an odd count is the middle score, so {3, 5, 9} gives 5. An even count averages the two middle
// scores, so {1, 2, 3, 4} gives (2 + 3) / 2 = 2.5.
Summary summarise(const std::vector<RunResult> &runs)
{
    std::vector<long long> scores;
    for (const RunResult &r : runs)
        scores.push_back(r.score);
    std::sort(scores.begin(), scores.end());
    Summary s{};
    if (scores.empty())
        return s;
    long long total = 0;
    for (long long v : scores)
        total += v;
    s.mean = static_cast<double>(total) / static_cast<double>(scores.size());
    size_t n = scores.size();
    s.median = n % 2 ? static_cast<double>(scores[n / 2]) : (scores[n / 2 - 1] + scores[n / 2]) / 2.0;
    s.min = scores.front();
    s.max = scores.back();
    return s;
}

// One row per run, in the order played: every seed of the first player, then every seed of the
// next.
void printTable(const std::vector<RunResult> &runs)
{
    std::printf("%-7s %6s %6s %8s %6s %5s %9s %7s %6s %11s %11s\n", "player", "seed", "games", "score", "best",
                "lost", "asteroids", "saucers", "shots", "hyperspace", "with ship");
    for (const RunResult &r : runs) {
        char hyper[24];
        // Survived and failed jumps share one column as "survived/failed", padded to the 11
        // characters of the header.
        std::snprintf(hyper, sizeof hyper, "%d/%d", r.hyperspaceSurvived, r.hyperspaceFailed);
        // The last column is the share of frames with the ship in play. A run of zero frames
        // divides by 1 instead.
        std::printf("%-7s %6u %6d %8lld %6d %5d %9d %7d %6d %11s %10.1f%%\n", arenaPlayerName(r.player), r.seed,
                    r.games, r.score, r.bestGame, r.shipsLost, r.asteroids, r.saucers, r.shots, hyper,
                    100.0 * r.framesWithShip / (r.frames > 0 ? r.frames : 1));
    }
}

// The keys are written here one by one, in camelCase, not taken from the snake_case keys of
// RUN_COUNTS.
nlohmann::json runJson(const RunResult &r)
{
    return {{"player", arenaPlayerName(r.player)},
            {"seed", r.seed},
            {"frames", r.frames},
            {"games", r.games},
            {"score", r.score},
            {"bestGame", r.bestGame},
            {"shipsLost", r.shipsLost},
            {"asteroidsDestroyed", r.asteroids},
            {"saucersDestroyed", r.saucers},
            {"shotsFired", r.shots},
            {"hyperspaceSurvived", r.hyperspaceSurvived},
            {"hyperspaceFailed", r.hyperspaceFailed},
            {"framesWithShip", r.framesWithShip}};
}

// A progress bar on standard error, redrawn in place; only on a terminal.
class ProgressBar {
public:
    ProgressBar(long long totalFrames, bool shown) : total_(totalFrames), shown_(shown) {}
    void update(long long done)
    {
        if (!shown_)
            return;
        int width = 40;
        // A zero total is taken as 1, so nothing divides by zero. With 250 of 1000 frames done, 10
        // of the 40 cells are filled and 25% is shown.
        int filled = static_cast<int>(width * done / (total_ > 0 ? total_ : 1));
        std::fprintf(stderr, "\r[%s%s] %3lld%%", std::string(filled, '#').c_str(),
                     std::string(width - filled, ' ').c_str(), 100 * done / (total_ > 0 ? total_ : 1));
        std::fflush(stderr);
    }
    void finish()
    {
        // Overwrites the bar with 60 spaces and returns the cursor, so later output starts on a
        // clean line.
        if (shown_)
            std::fprintf(stderr, "\r%60s\r", "");
    }

private:
    long long total_;
    bool shown_;
};

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{"asteroids-arena: plays seeded runs of the player against the game model, in lock step, "
                 "without sockets or a clock, and tabulates how well it plays."};
    int seeds = 10;
    std::uint32_t firstSeed = 1;
    int frames = DEFAULT_FRAMES;
    std::vector<std::string> playerNames{"real"};
    std::string jsonPath;
    bool quiet = false;
    app.set_version_flag("--version", std::string("asteroids-arena ") + ASTEROIDS_VERSION);
    // The Range checks reject out-of-range values before anything runs.
    app.add_option("-n,--seeds", seeds, "number of runs, one per seed")->check(CLI::Range(1, 1000000));
    app.add_option("--first-seed", firstSeed, "seed of the first run; the others follow it");
    app.add_option("-f,--frames", frames, "frames per run (37000: one ten-minute run)")->check(CLI::Range(1, 100000000));
    // The accepted names are the four in PLAYER_NAMES, so the lookup below always finds its
    // player.
    app.add_option("-p,--player", playerNames, "real, idle, random or spin; several for a comparison")
        ->check(CLI::IsMember({"real", "idle", "random", "spin"}));
    app.add_option("--json", jsonPath, "also write the results as JSON to this file (- for standard output)");
    app.add_flag("-q,--quiet", quiet, "no progress bar");
    // Returns from main after --help, after --version and on a parse error.
    CLI11_PARSE(app, argc, argv);

    std::vector<ArenaPlayer> players;
    for (const std::string &name : playerNames) {
        ArenaPlayer p;
        arenaPlayerFromName(name, &p);
        players.push_back(p);
    }

    // Casting frames to long long before multiplying keeps the product from overflowing. The
    // allowed maximum of 100000000 frames times 1000000 seeds is far past int.
    long long totalFrames = static_cast<long long>(frames) * seeds * static_cast<long long>(players.size());
    // The bar is drawn only on a terminal and without --quiet.
    ProgressBar bar(totalFrames, !quiet && hostStderrIsTerminal());
    long long before = 0;
    long long startNs = hostNowNs();
    std::vector<RunResult> runs;
    for (ArenaPlayer player : players) {
        for (int i = 0; i < seeds; ++i) {
            // playRun reports frames within its own run, so adding `before` (the frames of runs
            // already finished) makes the bar cover all runs. Seeds run consecutively from
            // --first-seed.
            runs.push_back(playRun(player, firstSeed + static_cast<std::uint32_t>(i), frames,
                                   [&](int done) { bar.update(before + done); }));
            before += frames;
        }
    }
    // The time is taken before the bar is cleared, so only the playing is timed.
    double seconds = static_cast<double>(hostNowNs() - startNs) / 1e9;
    bar.finish();

    // With "-" the JSON goes to standard output alone: the table, the summaries and the timing are
    // left out.
    bool jsonToStdout = jsonPath == "-";
    nlohmann::json json = {{"version", ASTEROIDS_VERSION}, {"frames", frames}, {"seeds", seeds}, {"firstSeed", firstSeed}};
    if (!jsonToStdout) {
        printTable(runs);
        std::printf("\n%-7s %10s %10s %8s %8s\n", "player", "mean", "median", "min", "max");
    }
    // Each player's summary uses only the scores of that player's runs.
    for (ArenaPlayer player : players) {
        std::vector<RunResult> own;
        for (const RunResult &r : runs)
            if (r.player == player)
                own.push_back(r);
        Summary s = summarise(own);
        if (!jsonToStdout)
            std::printf("%-7s %10.1f %10.1f %8lld %8lld\n", arenaPlayerName(player), s.mean, s.median, s.min, s.max);
        // The summary is keyed by player name and always goes into the JSON, even when the tables
        // are printed.
        json["summary"][arenaPlayerName(player)] = {{"mean", s.mean}, {"median", s.median}, {"min", s.min}, {"max", s.max}};
    }
    for (const RunResult &r : runs)
        json["runs"].push_back(runJson(r));
    if (!jsonToStdout)
        std::printf("\n%lld frames in %.2f s: %.0f frames per second\n", totalFrames, seconds,
                    seconds > 0 ? static_cast<double>(totalFrames) / seconds : 0.0);

    if (jsonToStdout) {
        std::cout << json.dump(2) << "\n";
    } else if (!jsonPath.empty()) {
        std::ofstream out(jsonPath);
        out << json.dump(2) << "\n";
        // The stream is checked after writing, so a file that cannot be opened or written gives
        // exit code 1.
        if (!out) {
            std::fprintf(stderr, "asteroids-arena: cannot write %s\n", jsonPath.c_str());
            return 1;
        }
    }
    return 0;
}
