// ace_bench.cpp -- the ace's cycle on frames of real play, and its arena throughput
#include "ace/ace.h"
#include "arena/arena.h"
#include "game/game.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>
#include <vector>

using ace::AcePlayer;
using game::Game, game::gameDraw, game::gameInit, game::gameStep;

namespace {

constexpr int KEY_ALWAYS = 0x40;
constexpr int PLAY_FRAMES = 8000;   // a few waves and saucers of one game

// The frames of a seeded game that the ace itself plays.
const std::vector<std::vector<unsigned char>> &framesOfPlay()
{
    static const std::vector<std::vector<unsigned char>> frames = [] {
        std::vector<std::vector<unsigned char>> out;
        auto g = std::make_unique<Game>();
        gameInit(*g, 21);
        AcePlayer ace;
        int keys = 0;
        std::vector<unsigned char> packet(FRAME_SIZE);
        for (int i = 0; i < PLAY_FRAMES; ++i) {
            gameStep(*g, KEY_ALWAYS | keys);
            gameDraw(*g, packet.data());
            keys = ace.play(packet.data(), FRAME_SIZE);
            out.push_back(packet);
        }
        return out;
    }();
    return frames;
}

// The processor time of this thread, in milliseconds: on a machine shared with others a
// cycle's wall time tells more about them than about the cycle.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One cycle of the ace (read the frame, follow every object, decide) per iteration, over
// the frames of a game in order; p50_ms, p99_ms and max_ms are the percentiles of one
// cycle's processor time.
void BM_Ace_CycleOnPlay(benchmark::State &state)
{
    const auto &frames = framesOfPlay();
    auto ace = std::make_unique<AcePlayer>();
    std::vector<double> times;
    times.reserve(1 << 20);
    std::size_t n = 0;
    for (auto _ : state) {
        double t0 = threadMs();
        int keys = ace->play(frames[n].data(), FRAME_SIZE);
        double t1 = threadMs();
        benchmark::DoNotOptimize(keys);
        times.push_back(t1 - t0);
        if (++n == frames.size()) {
            n = 0;
            state.PauseTiming();
            ace = std::make_unique<AcePlayer>();
            state.ResumeTiming();
        }
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["p50_ms"] = times[times.size() / 2];
        state.counters["p99_ms"] = times[times.size() * 99 / 100];
        state.counters["max_ms"] = times.back();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Ace_CycleOnPlay)->MinTime(2.0);

} // namespace
