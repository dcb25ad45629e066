// crew.cpp -- threads that share one job out over a range of indices, piece by piece
#include "gym/crew.h"

#include <algorithm>
#include <chrono>

namespace gym {

namespace {

// A pause between two looks at a word another thread will change.
inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Looks at `ready` until it holds or `bound` has passed; whether it holds.  Only a few
// microseconds at most: a thread that watches longer takes a core that others need on a
// busy machine.
template <typename Ready>
bool watch(std::chrono::nanoseconds bound, Ready &&ready)
{
    if (bound.count() <= 0)
        return ready();
    auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        for (int i = 0; i < 16; ++i) {
            if (ready())
                return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= until)
            return ready();
    }
}

// How long a crew thread that ran pieces of the last job watches for the next before it
// sleeps, and how long the caller watches for the pieces a crew thread is running.  Steps
// that follow each other (a step of 64 games takes the caller about 15 microseconds, its
// Python side about one) find the crew thread awake; a program that thinks between
// steps costs it at most 30 microseconds of watching a step.
constexpr std::chrono::nanoseconds CREW_WATCH{30000};
constexpr std::chrono::nanoseconds CALLER_WATCH{20000};

constexpr std::uint64_t BACK_ONE = std::uint64_t{1} << 32;

} // namespace

Crew::Crew(int threads)
{
    for (int i = 1; i < threads; ++i)
        workers_.emplace_back([this] { work(); });
}

Crew::~Crew()
{
    stopping_.store(true);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread &t : workers_)
        t.join();
}

int Crew::takePieces(bool front)
{
    int ran = 0;
    auto threads = static_cast<std::uint32_t>(this->threads());
    std::uint64_t c = claims_.load(std::memory_order_relaxed);
    for (;;) {
        auto next = static_cast<std::uint32_t>(c), end = static_cast<std::uint32_t>(c >> 32);
        if (next >= end)
            return ran;
        std::uint32_t size = std::max((end - next) / threads, 1u);
        std::uint64_t claimed = front ? c + size : c - size * BACK_ONE;
        if (!claims_.compare_exchange_weak(c, claimed, std::memory_order_acquire, std::memory_order_relaxed))
            continue;
        // Claimed: the job stays until this piece is done.
        int from = static_cast<int>(front ? next : end - size);
        (*job_)(from, from + static_cast<int>(size));
        ran += static_cast<int>(size);
        if (!front) {
            done_.fetch_add(size, std::memory_order_release);
            done_.notify_one();
        }
        c = claims_.load(std::memory_order_relaxed);
    }
}

void Crew::run(int count, const std::function<void(int from, int to)> &job)
{
    if (workers_.empty() || count <= 1) {
        if (count > 0)
            job(0, count);
        return;
    }
    job_ = &job;
    done_.store(0, std::memory_order_relaxed);
    claims_.store(static_cast<std::uint64_t>(count) << 32, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    auto theirs = static_cast<std::uint32_t>(count - takePieces(true));
    auto finished = [&] { return done_.load(std::memory_order_acquire) >= theirs; };
    if (!watch(CALLER_WATCH, finished)) {
        for (std::uint32_t d; (d = done_.load(std::memory_order_acquire)) < theirs;)
            done_.wait(d, std::memory_order_acquire);
    }
}

// A crew thread: waits for the next job, takes what pieces are left of it.
void Crew::work()
{
    std::uint32_t seen = 0;
    bool busy = false;   // it ran pieces of the last job: the next may come within microseconds
    for (;;) {
        std::uint32_t g = generation_.load(std::memory_order_acquire);
        if (g == seen) {
            if (busy)
                watch(CREW_WATCH, [&] { return generation_.load(std::memory_order_relaxed) != seen; });
            while ((g = generation_.load(std::memory_order_acquire)) == seen)
                generation_.wait(seen, std::memory_order_acquire);
        }
        if (stopping_.load())
            return;
        seen = g;
        busy = takePieces(false) > 0;
    }
}

} // namespace gym
