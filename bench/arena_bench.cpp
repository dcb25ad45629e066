// arena_bench.cpp -- the arena's throughput: frames per second of the model and the real player
#include "arena.h"

#include <benchmark/benchmark.h>

// One thousand frames of a seeded run: the game model plays and draws each frame, the
// player's cycle answers it.  items_per_second is frames per second.
static void BM_Arena_RealPlayer(benchmark::State &state)
{
    constexpr int FRAMES = 1000;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        RunResult r = playRun(ArenaPlayer::Real, seed++, FRAMES);
        benchmark::DoNotOptimize(r.score);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * FRAMES);
}
BENCHMARK(BM_Arena_RealPlayer)->Unit(benchmark::kMillisecond);
