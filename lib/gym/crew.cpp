// crew.cpp -- threads that share one job out over a range of indices
#include "gym/crew.h"

namespace gym {

namespace {

// How long a waiting thread watches before it sleeps: some tens of microseconds.
constexpr int SPIN_ROUNDS = 4000;

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Watches done() for SPIN_ROUNDS rounds; true as soon as it holds.
template <typename Done>
bool watch(Done &&done)
{
    for (int k = 0; k < SPIN_ROUNDS; ++k) {
        if (done())
            return true;
        relax();
    }
    return false;
}

// Share t of `shares` over 0..count-1.
void shareOf(int t, int shares, int count, int *from, int *to)
{
    *from = static_cast<int>(static_cast<long long>(count) * t / shares);
    *to = static_cast<int>(static_cast<long long>(count) * (t + 1) / shares);
}

} // namespace

Crew::Crew(int threads)
{
    for (int i = 1; i < threads; ++i)
        workers_.emplace_back([this, i] { work(i); });
}

Crew::~Crew()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : workers_)
        t.join();
}

void Crew::run(int count, const std::function<void(int from, int to)> &job)
{
    int from, to;
    if (workers_.empty() || count <= 1) {
        job(0, count);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        count_ = count;
        pending_.store(static_cast<int>(workers_.size()));
        generation_.fetch_add(1);
    }
    wake_.notify_all();
    shareOf(0, threads(), count, &from, &to);
    job(from, to);
    auto allDone = [this] { return pending_.load() == 0; };
    watch(allDone);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, allDone);   // at once when the watch saw it
    job_ = nullptr;
}

// A crew thread: waits for the next job, does its share, says so.
void Crew::work(int index)
{
    long long seen = 0;
    for (;;) {
        const std::function<void(int, int)> *job;
        int count;
        watch([&] { return generation_.load() != seen; });
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_.load() != seen; });
            if (stopping_)
                return;
            seen = generation_;
            job = job_;
            count = count_;
        }
        int from, to;
        shareOf(index, threads(), count, &from, &to);
        if (from < to)
            (*job)(from, to);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            pending_.fetch_sub(1);
        }
        done_.notify_one();
    }
}

} // namespace gym
