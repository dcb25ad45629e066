// typical_bench.cpp -- a typical stretch of real play: its floor, and the whole cycle on it
//
// The frames are those a server recording of the real player holds: seed TYPICAL_SEED
// played in lock step by the player's own cycle (`asteroids-server --lockstep --seed 6
// --record FILE` against asteroids-player gives the same packets byte for byte, as the
// arena does), frames TYPICAL_FIRST to TYPICAL_FIRST + TYPICAL_COUNT - 1 counted from 0
// in file order.  BM_Floor_TypicalFrame is the full-table floor (floor_bench.cpp) cut to
// what each of these frames' records in use must touch; BM_Cycle_TypicalFrame plays the
// same frames through playFrame, with the history the player had when it played them.
#include "decode/objects.h"
#include "game/game.h"
#include "cycle/cycle.h"
#include "link/link.h"
#include "run/run.h"

#include <benchmark/benchmark.h>
#include <array>
#include <cstring>
#include <vector>

using game::Game, game::gameDraw, game::gameInit, game::gameStep;

namespace {

constexpr std::uint32_t TYPICAL_SEED = 6;
constexpr int TYPICAL_FIRST = 3000;
constexpr int TYPICAL_COUNT = 1000;

using Packet = std::array<unsigned char, FRAME_SIZE>;

struct TypicalRun {
    std::vector<Packet> frames;   // frames 0 .. TYPICAL_FIRST + TYPICAL_COUNT - 1
    std::vector<int> records;     // records in use after each frame was decoded
};

// The run as the game server records it in lock step against the real player: each
// frame is played with the keys the player answered the one before with.
const TypicalRun &typicalRun()
{
    static TypicalRun run = [] {
        TypicalRun r;
        static Game game;
        gameInit(game, TYPICAL_SEED);
        resetPlayerState();
        int keys = KEY_ALWAYS;
        unsigned char packet[FRAME_SIZE];
        for (int n = 0; n < TYPICAL_FIRST + TYPICAL_COUNT; ++n) {
            gameStep(game, keys);
            gameDraw(game, packet);
            Packet p;
            std::memcpy(p.data(), packet, FRAME_SIZE);
            r.frames.push_back(p);
            playFrame(packet);
            r.records.push_back(tableLength(objectTable));
            keys = requestKeyByte();
        }
        resetPlayerState();
        return r;
    }();
    return run;
}

// The floor of the full table (copy into previousTable, clear, write every path point),
// for the records each frame of the stretch has in use.
void BM_Floor_TypicalFrame(benchmark::State &state)
{
    const TypicalRun &run = typicalRun();
    double total = 0;
    for (int n = TYPICAL_FIRST; n < TYPICAL_FIRST + TYPICAL_COUNT; ++n)
        total += run.records[static_cast<size_t>(n)];
    int n = TYPICAL_FIRST;
    int value = 0;
    for (auto _ : state) {
        const size_t live = static_cast<size_t>(run.records[static_cast<size_t>(n)]);
        std::memcpy(static_cast<void *>(previousTable), objectTable, live * sizeof(GameObject));
        std::memset(static_cast<void *>(objectTable), 0, live * sizeof(GameObject));
        ++value;
        for (size_t i = 0; i < live; ++i) {
            GameObject &r = objectTable[i];
            for (int k = 0; k < PATH_LENGTH; ++k) {
                r.pathX[k] = value + k;
                r.pathY[k] = value - k;
            }
        }
        benchmark::ClobberMemory();
        n = n + 1 < TYPICAL_FIRST + TYPICAL_COUNT ? n + 1 : TYPICAL_FIRST;
    }
    state.counters["records"] = total / TYPICAL_COUNT;
    resetPlayerState();
}
BENCHMARK(BM_Floor_TypicalFrame);

// The whole cycle (decode, track, decide, keys) on the same frames, after the frames
// before them; the stretch repeats, so once in TYPICAL_COUNT frames tracking sees a jump.
void BM_Cycle_TypicalFrame(benchmark::State &state)
{
    const TypicalRun &run = typicalRun();
    resetPlayerState();
    for (int n = 0; n < TYPICAL_FIRST; ++n) {
        playFrame(run.frames[static_cast<size_t>(n)].data());
    }
    int n = TYPICAL_FIRST;
    for (auto _ : state) {
        playFrame(run.frames[static_cast<size_t>(n)].data());
        benchmark::DoNotOptimize(AstKeys);
        n = n + 1 < TYPICAL_FIRST + TYPICAL_COUNT ? n + 1 : TYPICAL_FIRST;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    resetPlayerState();
}
BENCHMARK(BM_Cycle_TypicalFrame);

} // namespace
