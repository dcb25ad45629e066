// cycle_bench.cpp -- one whole cycle (decode, track, decide) on a full table of moving objects
//
// Sixty-four records every frame: the ship, a UFO with its four copies, 40 asteroids and
// 18 shots, all moving.  Every velocity is a multiple of 4 units a frame, so after 256
// frames each object is back where it started and the frames repeat without a jump that
// tracking would see.  Compare with BM_Floor_CopyAndClearTables in the same run.
#include "decode/objects.h"
#include "link/link.h"
#include "cycle/cycle.h"
#include "run/run.h"
#include "support/dvg.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {

constexpr int SCENE_FRAMES = 256;
constexpr int ASTEROIDS = 40;
constexpr int SHOTS = 18;

int wrap(int v) { return ((v % 1024) + 1024) % 1024; }

// Frame n of the repeating scene.
std::vector<unsigned char> sceneFrame(int n)
{
    DisplayList list;
    list.frameNumber((n + 1) & 0xFF);
    list.ship(512, 512, 13, 5);
    list.ufo(wrap(4 * n), 700, 15);
    for (int i = 0; i < ASTEROIDS; ++i) {
        int vx = 4 * (i % 3 - 1), vy = 4 * (i % 5 - 2);
        if (vx == 0 && vy == 0)
            vx = 4;
        list.asteroid(wrap(25 * i + vx * n), wrap(97 * i + 40 + vy * n), i % 2 == 0 ? 0 : 15, i % 4 + 1);
    }
    for (int i = 0; i < SHOTS; ++i) {
        int vx = 8 * (i % 3 - 1), vy = i % 3 == 1 ? 8 : 0;
        list.shot(wrap(55 * i + vx * n), wrap(300 + 11 * i + vy * n));
    }
    list.halt();
    return {list.bytes().begin(), list.bytes().end()};
}

void BM_Cycle_FullTable(benchmark::State &state)
{
    std::vector<std::vector<unsigned char>> frames;
    for (int n = 0; n < SCENE_FRAMES; ++n)
        frames.push_back(sceneFrame(n));

    resetPlayerState();
    int n = 0;
    for (int warm = 0; warm < SCENE_FRAMES; ++warm, n = (n + 1) % SCENE_FRAMES) {
        std::memcpy(framePacket, frames[static_cast<size_t>(n)].data(), FRAME_SIZE);
        playFrame(framePacket);
    }
    if (tableLength(objectTable) != MAX_OBJECTS || shipFound != 1)
        state.SkipWithError("the scene does not fill the table with a ship");

    for (auto _ : state) {
        std::memcpy(framePacket, frames[static_cast<size_t>(n)].data(), FRAME_SIZE);
        playFrame(framePacket);
        benchmark::DoNotOptimize(AstKeys);
        n = (n + 1) % SCENE_FRAMES;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    resetPlayerState();
}
BENCHMARK(BM_Cycle_FullTable);

} // namespace
