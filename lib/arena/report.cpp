// report.cpp -- an arena table: the runs as text, their summary, and the same as JSON
#include "arena/report.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace arena {

namespace {

struct Summary {
    double mean;
    double median;
    long long min;
    long long max;
};

// Collects the scores of the runs `player.plays` accepts and sorts them, so the median and the
// ends can be read by position. With no such run it returns the value-initialised Summary, whose
// fields are all zero.
Summary summarise(const std::vector<RunResult> &runs, const TablePlayer &player)
{
    std::vector<long long> scores;
    for (const RunResult &r : runs)
        if (player.plays(r))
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
    // With an odd count it takes the middle score; with an even count it takes the mean of the two
    // middle ones. For example, 3, 5, 8, 10 gives (5 + 8) / 2 = 6.5.
    s.median = n % 2 ? static_cast<double>(scores[n / 2]) : (scores[n / 2 - 1] + scores[n / 2]) / 2.0;
    s.min = scores.front();
    s.max = scores.back();
    return s;
}

// Builds one run's object from its player name and seed, then each count of RUN_COUNTS read
// through its member pointer. UNWRITTEN counts are skipped always, and WHY counts are skipped
// unless why is set.
nlohmann::json runJson(const RunResult &r, const std::string &name, bool why)
{
    nlohmann::json json = {{"player", name}, {"seed", r.seed}};
    for (const RunCount &count : RUN_COUNTS)
        if (count.json != RunKey::UNWRITTEN && (why || count.json != RunKey::WHY))
            json[count.key] = r.*count.member;
    return json;
}

// A key as the arena wrote it before its JSON took the other programs' snake_case:
// "ships_lost" was "shipsLost".
std::string camelCaseKey(const char *key)
{
    std::string camel;
    for (bool upper = false; *key; ++key) {
        if (*key == '_') {
            upper = true;
            continue;
        }
        // Each '_' is dropped and the letter after it is raised by the offset from 'a' to 'A', so
        // "ships_lost" becomes "shipsLost".
        camel += upper ? static_cast<char>(*key - 'a' + 'A') : *key;
        upper = false;
    }
    return camel;
}

// The value of a count in a run read back, under its key or its old one; nullptr
// when the run has neither as a whole number.
const nlohmann::json *countIn(const nlohmann::json &run, const char *key)
{
    // The snake_case key is tried first and the camelCase one second. A key that is present but
    // holds no integer counts as absent, and the search moves on.
    for (const std::string &name : {std::string(key), camelCaseKey(key)}) {
        auto found = run.find(name);
        if (found != run.end() && found->is_number_integer())
            return &*found;
    }
    return nullptr;
}

} // namespace

void printTable(const std::vector<RunResult> &runs, const std::vector<TablePlayer> &players)
{
    std::printf("%-7s %6s %6s %8s %6s %5s %9s %7s %6s %11s %11s\n", "player", "seed", "games", "score", "best",
                "lost", "asteroids", "saucers", "shots", "hyperspace", "with ship");
    for (const RunResult &r : runs) {
        char hyper[24];
        // Survived/failed is formatted into one string first so that it fills the single width-11
        // "hyperspace" column.
        std::snprintf(hyper, sizeof hyper, "%lld/%lld", r.hyperspaceSurvived, r.hyperspaceFailed);
        // The last column is framesWithShip as a percentage of frames. A run of 0 frames divides
        // by 1, so it shows 0.0% rather than dividing by zero.
        std::printf("%-7s %6u %6lld %8lld %6lld %5lld %9lld %7lld %6lld %11s %10.1f%%\n", tablePlayerName(players, r).c_str(), r.seed,
                    r.games, r.score, r.bestGame, r.shipsLost, r.asteroids, r.saucers, r.shots, hyper,
                    100.0 * static_cast<double>(r.framesWithShip) / static_cast<double>(r.frames > 0 ? r.frames : 1));
    }
    std::printf("\n%-7s %10s %10s %8s %8s\n", "player", "mean", "median", "min", "max");
    for (const TablePlayer &player : players) {
        Summary s = summarise(runs, player);
        std::printf("%-7s %10.1f %10.1f %8lld %8lld\n", player.name.c_str(), s.mean, s.median, s.min, s.max);
    }
}

// Matches runs to a player by the name tablePlayerName gives them, and sums only the loss fields
// into a zeroed RunResult. The last column is ships lost per run, and it is 0 for a player with no
// run.
void printWhy(const std::vector<RunResult> &runs, const std::vector<TablePlayer> &players)
{
    std::printf("\nships lost  %8s %8s %8s %11s %8s %8s %8s\n", "all", "asteroid", "saucer", "saucer shot", "own shot",
                "jump", "a run");
    for (const TablePlayer &player : players) {
        RunResult sum{};
        long long n = 0;
        for (const RunResult &r : runs) {
            if (tablePlayerName(players, r) != player.name)
                continue;
            ++n;
            sum.shipsLost += r.shipsLost;
            sum.lostToAsteroid += r.lostToAsteroid;
            sum.lostToSaucer += r.lostToSaucer;
            sum.lostToSaucerShot += r.lostToSaucerShot;
            sum.lostToOwnShot += r.lostToOwnShot;
            sum.lostInJump += r.lostInJump;
        }
        std::printf("%-11s %8lld %8lld %8lld %11lld %8lld %8lld %8.2f\n", player.name.c_str(), sum.shipsLost,
                    sum.lostToAsteroid, sum.lostToSaucer, sum.lostToSaucerShot, sum.lostToOwnShot, sum.lostInJump,
                    n > 0 ? static_cast<double>(sum.shipsLost) / static_cast<double>(n) : 0.0);
    }
}

nlohmann::json tableJson(const std::vector<RunResult> &runs, const std::vector<TablePlayer> &players, int frames,
                         int seeds, bool why)
{
    // first_seed is the first run's seed, or 0 when there are no runs. With no runs, the "runs"
    // key is never created.
    nlohmann::json json = {{"frames", frames}, {"seeds", seeds}, {"first_seed", runs.empty() ? 0 : runs[0].seed}};
    for (const TablePlayer &player : players) {
        Summary s = summarise(runs, player);
        json["summary"][player.name] = {{"mean", s.mean}, {"median", s.median}, {"min", s.min}, {"max", s.max}};
    }
    for (const RunResult &r : runs)
        json["runs"].push_back(runJson(r, tablePlayerName(players, r), why));
    return json;
}

bool readRuns(const std::string &path, std::vector<RunRow> *rows, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    // Parsing with exceptions off turns malformed text into a discarded value, which is then
    // rejected here along with any object that lacks a "runs" array.
    nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (json.is_discarded() || !json.is_object() || !json.contains("runs") || !json["runs"].is_array()) {
        *error = path + " is not the JSON of an arena table (no list of runs)";
        return false;
    }
    rows->clear();
    // Each run needs a string player, an integer seed and every REQUIRED count. Other counts keep
    // the 0 of `row{}` when the file leaves them out.
    for (const nlohmann::json &run : json["runs"]) {
        bool complete = run.is_object() && run.contains("player") && run["player"].is_string() &&
                        run.contains("seed") && run["seed"].is_number_integer();
        RunRow row{};
        for (const RunCount &count : RUN_COUNTS) {
            if (count.json == RunKey::UNWRITTEN)
                continue;
            // Once a run is found incomplete, value stays nullptr, so no further keys are looked
            // up for it.
            const nlohmann::json *value = complete ? countIn(run, count.key) : nullptr;
            complete = complete && (value || count.json != RunKey::REQUIRED);
            if (value)
                row.run.*count.member = value->get<long long>();
        }
        // One incomplete run fails the whole read. The message lists every required key, and *rows
        // keeps the runs read before it.
        if (!complete) {
            std::string required = "player, seed";
            for (const RunCount &count : RUN_COUNTS)
                if (count.json == RunKey::REQUIRED)
                    required += std::string(", ") + count.key;
            *error = path + ": a run without one of its " + required;
            return false;
        }
        row.player = run["player"].get<std::string>();
        row.run.seed = run["seed"].get<std::uint32_t>();
        // The result of arenaPlayerFromName is not checked, so a name this build does not play
        // still yields a row.
        arenaPlayerFromName(row.player, &row.run.player);
        rows->push_back(row);
    }
    return true;
}

}  // namespace arena
