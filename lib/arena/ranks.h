// ranks.h -- a table's runs shared out over the ranks of an MPI job (mpirun, srun)
//
// Every rank reads the same command line and so builds the same list of runs; rank r
// plays runs r, r+N, r+2N ... of N ranks, and rank 0 gathers the results (and the others'
// progress) and writes the table.  Built with Open MPI when the build finds it
// (ranks_mpi.cpp); otherwise ranks_none.cpp, which knows no job.
#pragma once

#include "arena/arena.h"
#include "arena/pool.h"

#include <string>
#include <vector>

namespace arena {

// Called first thing in main.  True when this process is a rank of an MPI job: MPI is
// then started, and *rank and *size say which of how many.  False for a plain start.
// Ends the program with a message when started by an MPI launcher in a build without MPI
// (every rank would play the whole table).
bool ranksJoin(int *argc, char ***argv, int *rank, int *size);

// Plays this rank's share of the tasks, each `frames` long; every rank's standard error
// gets a line as each of its runs starts, naming the seed, so that a job that ends
// early leaves in each rank's log the seed it was playing.  On rank 0, progress is
// called with the frames of all ranks, and *results gets every result in task order;
// the other ranks return with *results empty.  False, with *error set, when the
// results do not come together.
bool ranksPlay(const std::vector<ArenaTask> &tasks, int frames, const FramesProgress &progress,
               std::vector<RunResult> *results, std::string *error);

// Ends this rank's part of the job, after ranksJoin returned true.
void ranksLeave();

// Ends the whole job at once with the exit code, from any rank.
[[noreturn]] void ranksAbort(int code);

}  // namespace arena
