// crew.h -- a few threads that share one job out over a range of indices, again and again
//
// The vector of games steps its games on them: the caller's thread takes the first share,
// each crew thread one of the others, and run() returns when every share is done.  The
// threads wait between jobs; one Crew serves one caller at a time.  A step of a few
// microseconds comes again a few microseconds later, so a thread that waits (for the next
// job, or for the others to finish) first watches for a little while (SPIN_ROUNDS) before
// it sleeps on a condition variable: a wake-up costs as much as the step.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gym {

class Crew {
public:
    // threads: how many share a job, the caller's included (at least 1).
    explicit Crew(int threads);
    ~Crew();
    Crew(const Crew &) = delete;
    Crew &operator=(const Crew &) = delete;

    int threads() const { return static_cast<int>(workers_.size()) + 1; }

    // Calls job(from, to) for contiguous shares of 0..count-1, one per thread (fewer when
    // count is smaller), and returns when all have returned.
    void run(int count, const std::function<void(int from, int to)> &job);

private:
    void work(int index);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int, int)> *job_ = nullptr;   // under mutex_
    int count_ = 0;                                        // under mutex_
    std::atomic<long long> generation_{0};   // one more for each job; changed under mutex_
    std::atomic<int> pending_{0};            // crew threads not yet done with this job; changed under mutex_
    bool stopping_ = false;                  // under mutex_
};

} // namespace gym
