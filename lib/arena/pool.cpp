// pool.cpp -- a table's runs shared out over worker processes, one player in each
#include "arena/pool.h"

#include "arena/program.h"

#include "workers/workers.h"

#include <cstdint>
#include <cstdio>

namespace arena {

using workers::Worker, workers::workerRead, workers::workerStart, workers::workerWait,
      workers::workerWaitReadable, workers::workerWrite;

namespace {

constexpr std::int32_t NO_MORE_RUNS = -1;  // the parent's word for "stop"

// What a worker says: how far it is in its run, or the run's result.
enum : std::int32_t { SAYS_PROGRESS = 1, SAYS_RESULT = 2 };

struct WorkerMessage {
    std::int32_t kind;
    std::int32_t task;
    long long fields[RESULT_FIELDS];  // the result; for progress, fields[0] is the frames played
};

// The worker's loop: a task's number in, its progress and its result out, until the
// parent says stop or goes away.
int workerLoop(const std::vector<ArenaTask> &tasks, int frames, int in, int out)
{
    for (;;) {
        std::int32_t task = NO_MORE_RUNS;
        if (workerRead(in, &task, sizeof task) != 1 || task == NO_MORE_RUNS)
            return 0;
        if (task < 0 || static_cast<std::size_t>(task) >= tasks.size())
            return 3;
        bool parentGone = false;
        auto report = [&](int done) {
            WorkerMessage m{SAYS_PROGRESS, task, {done}};
            parentGone = parentGone || !workerWrite(out, &m, sizeof m);
        };
        RunResult r = playTask(tasks[task], frames, report);
        WorkerMessage m{SAYS_RESULT, task, {}};
        resultToFields(r, m.fields);
        if (parentGone || !workerWrite(out, &m, sizeof m))
            return 0;
    }
}

} // namespace

// In-process for one job: the same playRun, no processes.
bool playTasks(const std::vector<ArenaTask> &tasks, int frames, int jobs, const FramesProgress &progress,
               std::vector<RunResult> *results, std::string *error)
{
    results->assign(tasks.size(), RunResult{});
    if (jobs <= 1 || tasks.size() <= 1) {
        long long before = 0;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            (*results)[i] = playTask(tasks[i], frames, [&](int done) {
                if (progress)
                    progress(before + done);
            });
            before += frames;
        }
        return true;
    }

    std::size_t count = std::min(static_cast<std::size_t>(jobs), tasks.size());
    std::vector<Worker> workers;
    std::vector<std::int32_t> running;       // each worker's task, or NO_MORE_RUNS
    std::vector<long long> partial;          // frames of each worker's current run
    std::vector<int> parentEnds;
    std::size_t next = 0, done = 0;
    long long framesDone = 0;

    // Ends every worker and waits for all; the one that failed first says how it ended.
    auto fail = [&](std::size_t which, const std::string &what) {
        for (const Worker &w : workers)
            workerKill(w);
        std::string how;
        for (std::size_t i = 0; i < workers.size(); ++i) {
            std::string own;
            workerWait(workers[i], &own);
            if (i == which)
                how = own;
        }
        *error = what + (how.empty() ? "" : " (" + how + ")");
        results->clear();
        return false;
    };

    for (std::size_t i = 0; i < count; ++i) {
        Worker w{};
        std::string why;
        if (!workerStart(&w, parentEnds, [&](int in, int out) { return workerLoop(tasks, frames, in, out); }, &why))
            return fail(workers.size(), "cannot start worker " + std::to_string(i + 1) + ": " + why);
        workers.push_back(w);
        parentEnds.push_back(w.toWorker);
        parentEnds.push_back(w.fromWorker);
        running.push_back(NO_MORE_RUNS);
        partial.push_back(0);
    }
    // Hands worker i the next run, or tells it to stop.
    auto handOut = [&](std::size_t i) {
        std::int32_t task = next < tasks.size() ? static_cast<std::int32_t>(next++) : NO_MORE_RUNS;
        running[i] = task;
        return workerWrite(workers[i].toWorker, &task, sizeof task);
    };
    for (std::size_t i = 0; i < count; ++i)
        if (!handOut(i))
            return fail(i, "worker " + std::to_string(workers[i].pid) + " ended before playing " +
                               arenaTaskName(tasks[running[i]]));

    while (done < tasks.size()) {
        std::vector<int> fds;
        std::vector<std::size_t> owner;
        for (std::size_t i = 0; i < workers.size(); ++i)
            if (running[i] != NO_MORE_RUNS) {
                fds.push_back(workers[i].fromWorker);
                owner.push_back(i);
            }
        int ready = workerWaitReadable(fds);
        if (ready < 0)
            return fail(workers.size(), "cannot watch the workers");
        std::size_t i = owner[ready];
        WorkerMessage m{};
        if (workerRead(workers[i].fromWorker, &m, sizeof m) != 1 || m.task != running[i])
            return fail(i, "worker " + std::to_string(workers[i].pid) + " ended while playing " +
                               arenaTaskName(tasks[running[i]]) + "; no table");
        if (m.kind == SAYS_PROGRESS) {
            partial[i] = m.fields[0];
        } else {
            (*results)[m.task] = resultFromFields(m.fields);
            ++done;
            framesDone += frames;
            partial[i] = 0;
            if (!handOut(i) && running[i] != NO_MORE_RUNS)
                return fail(i, "worker " + std::to_string(workers[i].pid) + " ended before playing " +
                                   arenaTaskName(tasks[running[i]]) + "; no table");
        }
        if (progress) {
            long long all = framesDone;
            for (long long p : partial)
                all += p;
            progress(all);
        }
    }

    for (std::size_t i = 0; i < workers.size(); ++i) {
        std::string how;
        if (workerWait(workers[i], &how) != 0) {
            *error = "worker " + std::to_string(workers[i].pid) + " " + how + " after its last run";
            results->clear();
            return false;
        }
    }
    return true;
}

}  // namespace arena
