// ranks_mpi.cpp -- a table's runs shared out over the ranks of an MPI job (Open MPI)
#include "arena/ranks.h"

#include "arena/program.h"

#include "workers/workers.h"

#include <cstdio>
#include <cstdlib>
#include <mpi.h>

namespace arena {

using workers::workerOwnPid;

namespace {

// The tag tells rank 0 whether a message is a running frame total or a rank's final results.
enum { TAG_PROGRESS = 1, TAG_RESULTS = 2 };
constexpr int PROGRESS_MESSAGE_EVERY = 8;  // progress calls (of 1024 frames) between messages to rank 0

// Set by ranksJoin; ranksPlay assumes that call has already been made.
int ownRank = 0;
int rankCount = 1;

} // namespace

// The launchers' own variables: Open MPI's mpirun, PMIx and PMI (srun, MPICH, Intel MPI).
bool ranksJoin(int *argc, char ***argv, int *rank, int *size)
{
    bool launched = false;
    for (const char *name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
        launched = launched || std::getenv(name) != nullptr;
    if (!launched)
        return false;
    // MPI gets main's own argc and argv.
    MPI_Init(argc, argv);
    MPI_Comm_rank(MPI_COMM_WORLD, &ownRank);
    MPI_Comm_size(MPI_COMM_WORLD, &rankCount);
    *rank = ownRank;
    *size = rankCount;
    return true;
}

// Rank 0 plays its own share and, between frames, takes in the others' messages; then
// waits for the results of those still playing.
bool ranksPlay(const std::vector<ArenaTask> &tasks, int frames, const FramesProgress &progress,
               std::vector<RunResult> *results, std::string *error)
{
    results->clear();
    // Laid out flat as groups of 1 + RESULT_FIELDS values: the task index, then the result's
    // fields.
    std::vector<long long> ownResults;  // (task, fields...) for each run played here
    std::vector<long long> framesOf(rankCount, 0);
    std::vector<bool> answered(rankCount, false);
    std::vector<RunResult> all(tasks.size());
    std::vector<bool> have(tasks.size(), false);
    // Rank 0 sends nothing to itself, so it counts as answered from the start.
    answered[0] = true;

    // Rank 0: one message from another rank, already probed.
    auto takeMessage = [&](const MPI_Status &status) {
        int count = 0;
        MPI_Get_count(&status, MPI_LONG_LONG, &count);
        // Keeps at least one element, so data() is usable when an empty results message arrives.
        std::vector<long long> data(count > 0 ? count : 1);
        MPI_Recv(data.data(), count, MPI_LONG_LONG, status.MPI_SOURCE, status.MPI_TAG, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
        // A progress value is that rank's running total, so it replaces the stored value rather
        // than adding to it.
        if (status.MPI_TAG == TAG_PROGRESS && count == 1) {
            framesOf[status.MPI_SOURCE] = data[0];
            return;
        }
        // A trailing partial group and an out-of-range task index are skipped; such a task then
        // stays unmarked and the final check reports it.
        for (int at = 0; at + 1 + RESULT_FIELDS <= count; at += 1 + RESULT_FIELDS) {
            long long task = data[at];
            if (task >= 0 && static_cast<std::size_t>(task) < tasks.size()) {
                all[task] = resultFromFields(&data[at + 1]);
                have[task] = true;
            }
        }
        // Any results message, even an empty one from a rank that had no tasks, marks its sender
        // as done.
        answered[status.MPI_SOURCE] = true;
    };
    auto reportProgress = [&] {
        if (!progress)
            return;
        long long sum = 0;
        for (long long f : framesOf)
            sum += f;
        progress(sum);
    };

    long long before = 0;
    int calls = 0;
    // Round robin: with 10 tasks and 4 ranks, rank 1 plays tasks 1, 5 and 9.
    for (std::size_t task = static_cast<std::size_t>(ownRank); task < tasks.size();
         task += static_cast<std::size_t>(rankCount)) {
        std::fprintf(stderr, "asteroids-arena rank %d/%d (pid %d): playing %s\n", ownRank, rankCount,
                     workerOwnPid(), arenaTaskName(tasks[task]).c_str());
        std::fflush(stderr);
        RunResult r = playTask(tasks[task], frames, [&](int done) {
            // before holds the frames of this rank's earlier runs, so the value is the rank's
            // running total.
            framesOf[ownRank] = before + done;
            if (ownRank == 0) {
                // Takes in every message already waiting without blocking, then reports the new
                // sum.
                int waiting = 1;
                MPI_Status status;
                while (MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &waiting, &status) == MPI_SUCCESS &&
                       waiting)
                    takeMessage(status);
                reportProgress();
            } else if (++calls % PROGRESS_MESSAGE_EVERY == 0) {
                MPI_Send(&framesOf[ownRank], 1, MPI_LONG_LONG, 0, TAG_PROGRESS, MPI_COMM_WORLD);
            }
        });
        // Adds the full frame count even when the run stopped early.
        before += frames;
        ownResults.push_back(static_cast<long long>(task));
        long long fields[RESULT_FIELDS];
        resultToFields(r, fields);
        ownResults.insert(ownResults.end(), fields, fields + RESULT_FIELDS);
        if (ownRank == 0) {
            all[task] = r;
            have[task] = true;
        }
    }

    if (ownRank != 0) {
        // One message carries every result of this rank; it is sent even when empty.
        MPI_Send(ownResults.data(), static_cast<int>(ownResults.size()), MPI_LONG_LONG, 0, TAG_RESULTS,
                 MPI_COMM_WORLD);
        return true;
    }
    // Blocks for each message until every rank has answered; progress messages update the total
    // meanwhile.
    for (;;) {
        bool allAnswered = true;
        for (bool a : answered)
            allAnswered = allAnswered && a;
        if (allAnswered)
            break;
        MPI_Status status;
        MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
        takeMessage(status);
        reportProgress();
    }
    for (std::size_t task = 0; task < tasks.size(); ++task)
        if (!have[task]) {
            *error = "no result came for " + arenaTaskName(tasks[task]);
            return false;
        }
    *results = all;
    return true;
}

void ranksLeave() { MPI_Finalize(); }

void ranksAbort(int code)
{
    MPI_Abort(MPI_COMM_WORLD, code);
    // Follows MPI_Abort so that the function never returns, as its [[noreturn]] declaration
    // requires.
    std::exit(code);
}

}  // namespace arena
