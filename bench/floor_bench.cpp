// floor_bench.cpp -- the floor: memory every cycle must touch, whatever the code does with it
//
// The full-table floor: copy objectTable into previousTable, clear objectTable, and write
// a 1024-point path into every record of a full table, as the cycle once did on every
// valid frame.  Every figure is reported against BM_Floor, and against the same floor
// cut to a typical frame of play (BM_Floor_TypicalFrame, typical_bench.cpp).  The cycle
// now touches only the records in use and keeps its paths as one round and a step, so on
// a frame of real play it can come in below these figures.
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
