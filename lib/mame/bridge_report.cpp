// bridge_report.cpp -- the bridge's statistics file read back, and the run's report
#include "mame/bridge_report.h"
#include "version/version.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace mame {

using net::linkModeName, net::linkSummaryJson, net::linkSummaryText;

namespace {

// Pads the label to 6 columns, the score to 7 and the frames to 8, so game 12 unfinished with 3450
// points over 9000 frames gives "   12*    3450     9000"; snprintf cuts anything past 79
// characters.
std::string row(const std::string &label, int score, std::uint64_t frames)
{
    char line[80];
    std::snprintf(line, sizeof line, "%6s %7d %8llu\n", label.c_str(), score, static_cast<unsigned long long>(frames));
    return line;
}

} // namespace

// readBridgeStats: called by main once the script has said "done".
bool readBridgeStats(const std::string &text, BridgeRun *run)
{
    std::istringstream in(text);
    std::string key;
    bool any = false;
    // Each pass reads one key and its values; any key not named below still consumes one unsigned
    // number and is dropped.
    while (in >> key) {
        if (key == "game") {
            BridgeGame g;
            int finished = 0;
            // A game line needs all four numbers; a missing or non-numeric one makes the whole
            // read fail, leaving the games and values read so far in run.
            if (!(in >> g.number >> g.score >> g.frames >> finished))
                return false;
            g.finished = finished != 0;
            run->games.push_back(g);
        } else if (key == "seconds" || key == "longest_gap") {
            // The ternary picks which double field receives the value, so both keys share one
            // read.
            if (!(in >> (key == "seconds" ? run->seconds : run->longestGap)))
                return false;
        } else {
            std::uint64_t v = 0;
            if (!(in >> v))
                return false;
            if (key == "frames_sent")
                run->framesSent = v;
            else if (key == "requests")
                run->requests = v;
            else if (key == "ignored")
                run->ignored = v;
            else if (key == "late")
                run->lateFrames = v;
            else if (key == "send_failures")
                run->sendFailures = v;
            else if (key == "goes")
                run->goes = v;
        }
        any = true;
    }
    // Empty or blank text reads no key and returns false.
    return any;
}

int bridgeHighScore(const BridgeRun &run)
{
    // Starting at 0 means no finished game, or only negative scores, gives 0; unfinished games
    // never count.
    int best = 0;
    for (const BridgeGame &g : run.games)
        if (g.finished)
            best = std::max(best, g.score);
    return best;
}

// bridgeReportText: called by main when the run has ended.
std::string bridgeReportText(const BridgeOptions &options, const BridgeRun &run)
{
    char head[400];
    std::snprintf(head, sizeof head, "asteroids-mame report: %s, the arcade machine in MAME, ROMs in %s\n",
                  linkModeName(options.lockstep), options.rompath.c_str());
    char gap[40];
    // Seconds to milliseconds with one decimal: 0.0345 s gives ", longest gap 34.5 ms".
    std::snprintf(gap, sizeof gap, ", longest gap %.1f ms", run.longestGap * 1000);
    std::string out = head + linkSummaryText(run, gap);
    out += "  game   score   frames\n";
    int total = 0;
    std::uint64_t frames = 0;
    bool open = false;
    for (const BridgeGame &g : run.games) {
        out += row(std::to_string(g.number) + (g.finished ? "" : "*"), g.score, g.frames);
        // Unlike the high score, the totals include games still open at the stop.
        total += g.score;
        frames += g.frames;
        open = open || !g.finished;
    }
    out += row("total", total, frames);
    // The footnote explaining the asterisk appears only when some game was marked.
    out += "\nhigh score " + std::to_string(bridgeHighScore(run)) +
           (open ? "   (* still being played at the stop)\n" : "\n");
    return out;
}

// bridgeReportJson: called by main for --report FILE.
nlohmann::json bridgeReportJson(const BridgeOptions &options, const BridgeRun &run)
{
    nlohmann::json games = nlohmann::json::array();
    int total = 0;
    std::uint64_t frames = 0;
    for (const BridgeGame &g : run.games) {
        games.push_back({{"game", g.number}, {"score", g.score}, {"frames", g.frames}, {"finished", g.finished}});
        total += g.score;
        frames += g.frames;
    }
    // The JSON starts from the link summary object, and the fields set below are added to it or
    // replace keys of the same name.
    nlohmann::json report = linkSummaryJson(run, options.lockstep);
    report["version"] = ASTEROIDS_VERSION;
    report["machine"] = "mame";
    report["rompath"] = options.rompath;
    report["longest_gap_ms"] = run.longestGap * 1000;
    report["high_score"] = bridgeHighScore(run);
    report["games"] = games;
    report["totals"] = {{"games", run.games.size()}, {"score", total}, {"frames", frames}};
    return report;
}

}  // namespace mame
