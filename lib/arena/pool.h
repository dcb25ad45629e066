// pool.h -- a table's runs shared out over worker processes (--jobs), one player in each
//
// The player keeps its state in globals, so a process plays one run at a time; the
// pool starts as many as asked, hands each the next run when it answers for one, and
// puts the answers back in the table's order, whatever the order they came in.
#pragma once

#include "arena/arena.h"

#include <functional>
#include <string>
#include <vector>

namespace arena {

// Called now and then with the frames played so far, by all the workers together.
using FramesProgress = std::function<void(long long framesDone)>;

// Plays every task for `frames` frames: in this process when jobs is 1, otherwise on
// min(jobs, tasks) worker processes.  Leaves the results in task order in *results.
// Returns false, with *error naming the seed and the player, when a worker ends before
// it has answered for its run; the other workers are ended then too, and *results is
// left empty.
bool playTasks(const std::vector<ArenaTask> &tasks, int frames, int jobs, const FramesProgress &progress,
               std::vector<RunResult> *results, std::string *error);

}  // namespace arena
