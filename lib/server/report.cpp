// report.cpp -- the run's report, built from the games' statistics and the server's counters
#include "server/report.h"
#include "version/version.h"

#include <cstdio>

namespace server {

using game::Game, game::GameStats, game::LARGE, game::MEDIUM, game::Phase, game::SMALL,
      game::gameTotals;
using net::linkModeName, net::linkSummaryJson, net::linkSummaryText;

namespace {

// The last game is still going unless it has reached "GAME OVER".
bool finished(const Game &g, std::size_t index)
{
    // Every game before the last is finished; the last one counts as finished only once its phase
    // is GameOver.
    return index + 1 < g.games.size() || g.phase == Phase::GameOver;
}

nlohmann::json statsJson(const GameStats &s)
{
    return nlohmann::json{
        {"score", s.score},
        {"ships_lost", s.shipsLost},
        {"asteroids", {{"large", s.asteroids[LARGE]}, {"medium", s.asteroids[MEDIUM]}, {"small", s.asteroids[SMALL]}}},
        {"saucers", {{"large", s.saucers[0]}, {"small", s.saucers[1]}}},
        {"shots_fired", s.shotsFired},
        {"hyperspace", {{"survived", s.hyperspaceSurvived}, {"failed", s.hyperspaceFailed}}},
        {"frames", s.frames},
        {"wave", s.wave},
    };
}

// Builds one table row whose fixed widths line up under the two header lines in reportText; the
// composite fields are formatted first so that each fills a single column.
std::string row(const char *label, const GameStats &s)
{
    char line[200];
    char asteroids[40];
    char saucers[24];
    char hyper[24];
    std::snprintf(asteroids, sizeof asteroids, "%d/%d/%d", s.asteroids[LARGE], s.asteroids[MEDIUM],
                  s.asteroids[SMALL]);
    std::snprintf(saucers, sizeof saucers, "%d/%d", s.saucers[0], s.saucers[1]);
    std::snprintf(hyper, sizeof hyper, "%d/%d", s.hyperspaceSurvived, s.hyperspaceFailed);
    std::snprintf(line, sizeof line, "%6s %7d %6d %14s %8s %6d %11s %8d %5d\n", label, s.score, s.shipsLost,
                  asteroids, saucers, s.shotsFired, hyper, s.frames, s.wave);
    return line;
}

} // namespace

// reportText: called by main when the server stops.
std::string reportText(const ServerOptions &options, const ServerRun &run, const Game &g)
{
    char head[120];
    std::snprintf(head, sizeof head, "asteroids-server report: %s, seed %u\n", linkModeName(options.lockstep),
                  options.seed);
    // The report opens with the link mode and seed, then the link summary, before the table.
    std::string out = head + linkSummaryText(run, "");
    out += "  game   score  ships  asteroids L/M/S  saucers  shots  hyperspace   frames  wave\n";
    out += "                 lost                      L/S              ok/failed\n";
    for (std::size_t i = 0; i < g.games.size(); ++i) {
        char label[16];
        // The label is the game number, with a '*' added when that game is unfinished, for example
        // "3*".
        std::snprintf(label, sizeof label, "%d%s", g.games[i].number, finished(g, i) ? "" : "*");
        out += row(label, g.games[i]);
    }
    // The last row holds the summed statistics that gameTotals returns for all games.
    out += row("total", gameTotals(g.games).sum);
    char tail[120];
    // The note after the high score appears only when the last game was still being played, which
    // explains any '*' in the table.
    std::snprintf(tail, sizeof tail, "\nhigh score %d%s\n", g.highScore,
                  finished(g, g.games.size() - 1) ? "" : "   (* still being played at the stop)");
    out += tail;
    return out;
}

// reportJson: called by main for --report FILE.
nlohmann::json reportJson(const ServerOptions &options, const ServerRun &run, const Game &g)
{
    nlohmann::json games = nlohmann::json::array();
    for (std::size_t i = 0; i < g.games.size(); ++i) {
        // Each game's JSON is its statistics plus its number and whether it was finished, the same
        // information as a text row.
        nlohmann::json one = statsJson(g.games[i]);
        one["game"] = g.games[i].number;
        one["finished"] = finished(g, i);
        games.push_back(one);
    }
    GameStats totals = gameTotals(g.games).sum;
    nlohmann::json t = statsJson(totals);
    // The totals object uses the summed record's number field as its "games" value.
    t["games"] = totals.number;
    // The link summary object is the base, and the keys below are added to it; if one of them had
    // the same name as a summary key, the later assignment would replace the earlier value.
    nlohmann::json report = linkSummaryJson(run, options.lockstep);
    report["version"] = ASTEROIDS_VERSION;
    report["seed"] = options.seed;
    report["high_score"] = g.highScore;
    report["games"] = games;
    report["totals"] = t;
    return report;
}

}  // namespace server
