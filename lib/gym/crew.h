// crew.h -- a few threads that share one job out over a range of indices, again and again
//
// The vector of games steps its games on them: the caller's thread takes the first share,
// each crew thread one of the others, and run() returns when every share is done.  The
// threads wait between jobs; one Crew serves one caller at a time.
#pragma once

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
    const std::function<void(int, int)> *job_ = nullptr;
    int count_ = 0;
    long long generation_ = 0;   // one more for each job
    int pending_ = 0;            // crew threads not yet done with this job
    bool stopping_ = false;
};

} // namespace gym
