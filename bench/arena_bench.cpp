// arena_bench.cpp -- the arena's throughput: frames per second of the model and the real player
#include "arena/arena.h"

#include <benchmark/benchmark.h>

using arena::ArenaPlayer, arena::RunResult;

// One thousand frames of a seeded run: the game model plays and draws each frame, the
// player answers it.  items_per_second is frames per second, the players' side by side.
static void arenaFrames(benchmark::State &state, ArenaPlayer player)
{
    constexpr int FRAMES = 1000;
    std::uint32_t seed = 1;
    for (auto _ : state) {
        RunResult r = playRun(player, seed++, FRAMES);
        benchmark::DoNotOptimize(r.score);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * FRAMES);
}

static void BM_Arena_RealPlayer(benchmark::State &state) { arenaFrames(state, ArenaPlayer::Real); }
BENCHMARK(BM_Arena_RealPlayer)->Unit(benchmark::kMillisecond);

static void BM_Arena_Ace(benchmark::State &state) { arenaFrames(state, ArenaPlayer::Ace); }
BENCHMARK(BM_Arena_Ace)->Unit(benchmark::kMillisecond);
