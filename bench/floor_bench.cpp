// floor_bench.cpp -- the floor: memory every cycle must touch, whatever the code does with it
//
// Each valid frame copies objectTable into previousTable and clears objectTable, and the
// prediction writes a 1024-point path into every record of a full table.  No player can
// do less; every other figure is reported against BM_Floor.
#include "decode/objects.h"

#include <benchmark/benchmark.h>
#include <cstring>

static void BM_Floor(benchmark::State &state)
{
    int value = 0;
    for (auto _ : state) {
        std::memcpy(previousTable, objectTable, sizeof objectTable);
        std::memset(objectTable, 0, sizeof objectTable);
        ++value;
        for (GameObject &r : objectTable) {
            for (int k = 0; k < PATH_LENGTH; ++k) {
                r.pathX[k] = value + k;
                r.pathY[k] = value - k;
            }
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor);

// The copy and clear alone: what decoding a frame cannot avoid.
static void BM_Floor_CopyAndClearTables(benchmark::State &state)
{
    for (auto _ : state) {
        std::memcpy(previousTable, objectTable, sizeof objectTable);
        std::memset(objectTable, 0, sizeof objectTable);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Floor_CopyAndClearTables);
