// verdict.h -- arena results as one self-contained HTML page, with a replay of each game it lists
//
// The page (no network, no script or font from elsewhere) shows per player the
// histograms of scores and ships lost, the summary, the ten worst and ten best games;
// with two players the paired comparison, its per-seed differences and the games where
// B did worst against A.  Each game listed links to the viewer's page of its replay
// (replays.h: each game played once again, its pages written by lib/view into the
// folder "replays" beside the report); the histograms are histogram_svg.h's.
#pragma once

#include <string>
#include <vector>

namespace arena {

constexpr int DEFAULT_REPLAY_FRAMES = 3600;   // a minute of play on each replay page
constexpr int GAMES_LISTED = 10;              // worst and best games per player, and worst pairs

struct VerdictRequest {
    std::vector<std::string> files;     // one or two results (the JSON of a table)
    std::vector<std::string> players;   // which to show: none (all of one file), one, or A and B
    std::string output;                 // the page; its replays go to the folder "replays" beside it
    int replayFrames = DEFAULT_REPLAY_FRAMES;   // frames on each replay page, around its moment; 0: all
};

// Writes the page and its replays, and a line on standard error with the time the
// replays took.  Returns 0 when it did; 1 when a file cannot be read or written; 2 when
// the players cannot be found or paired, with the reason on standard error.
int writeVerdict(const VerdictRequest &request);

}  // namespace arena
