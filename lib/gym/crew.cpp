// crew.cpp -- threads that share one job out over a range of indices
#include "gym/crew.h"

namespace gym {

namespace {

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
        pending_ = static_cast<int>(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    shareOf(0, threads(), count, &from, &to);
    job(from, to);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
}

// A crew thread: waits for the next job, does its share, says so.
void Crew::work(int index)
{
    long long seen = 0;
    for (;;) {
        const std::function<void(int, int)> *job;
        int count;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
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
            --pending_;
        }
        done_.notify_one();
    }
}

} // namespace gym
