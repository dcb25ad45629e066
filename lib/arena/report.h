// report.h -- an arena table: the runs as text, their summary, and the same as JSON
#pragma once

#include "arena/arena.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace arena {

// Prints the table of runs and the summary per player on standard output.
void printTable(const std::vector<RunResult> &runs, const std::vector<TablePlayer> &players);

// Prints, for each player, how its ships were lost over all its runs: by an asteroid, the
// saucer, the saucer's shot, its own shot, a failed jump; the total and a run's mean.
// Called by the arena with --why, after the table.
void printWhy(const std::vector<RunResult> &runs, const std::vector<TablePlayer> &players);

// The table as JSON: frames per run, the number of seeds and the first, each player's
// summary and every run; with why, each run's ships lost by cause too (the lost_* keys).
nlohmann::json tableJson(const std::vector<RunResult> &runs, const std::vector<TablePlayer> &players, int frames,
                         int seeds, bool why = false);

// A run as the JSON reads back for compare (any file an arena wrote, older ones too):
// the player by its name, which this build need not play (run.player is then Real), and
// the counts a file leaves out as 0.
struct RunRow {
    std::string player;
    RunResult run;
};

// Reads the runs of an arena's JSON file.  False, with *error set, for a file that
// cannot be read or is not an arena's.
bool readRuns(const std::string &path, std::vector<RunRow> *rows, std::string *error);

}  // namespace arena
