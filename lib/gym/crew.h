// crew.h -- a few threads that share one job out over a range of indices, again and again
//
// A job's indices are claimed in pieces, each claim one compare-and-swap of a shared word:
// the caller's thread takes pieces from the front, the crew's threads from the back, and a
// claim takes a thread's share of what is left (half of it with two threads), at least one
// index.  So each thread starts with a long run of its own end of the range, the same
// indices step after step while the threads keep their pace (their data stays in their
// caches), the pieces grow smaller as the range empties, and the threads end together,
// within about one index's work.  run() returns when every piece is done: the caller never
// sits waiting for a thread that has not woken yet (a crew thread that comes late finds
// fewer indices left, or none), only for the last piece a crew thread has begun.  The
// threads sleep between jobs (after a watch of a few microseconds at most); one Crew serves
// one caller at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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

    // Calls job(from, to) for pieces that cover 0..count-1, each index once, on whichever
    // thread claims it; returns when all have returned.  A job must give the same result
    // whichever thread runs a piece.
    void run(int count, const std::function<void(int from, int to)> &job);

private:
    // Claims and runs pieces until none is left, from the front (the caller) or the back.
    // Returns how many indices it ran.
    int takePieces(bool front);
    void work();

    std::vector<std::thread> workers_;

    // The job in hand, written by run() before the claims open and read by a thread only
    // after it has claimed a piece: run() does not return, and so does not write them
    // again, while a claimed piece is not done.
    const std::function<void(int, int)> *job_ = nullptr;

    // The indices not yet claimed: the next from the front in the low half, the end of
    // those from the back in the high half (front == back: none).
    alignas(64) std::atomic<std::uint64_t> claims_{0};
    // Indices the crew's threads have finished in this job.
    alignas(64) std::atomic<std::uint32_t> done_{0};
    // One more for each job, and at the end: what the crew's threads wait on.
    alignas(64) std::atomic<std::uint32_t> generation_{0};
    std::atomic<bool> stopping_{false};
};

} // namespace gym
