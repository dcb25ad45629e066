// floor_bench.cpp -- the floor: memory every cycle must touch, whatever the code does with it
//
// Copying objectTable into previousTable and clearing objectTable is what the decoder does
// on every valid frame; every other figure is reported against it.
#include "decode/objects.h"

#include <benchmark/benchmark.h>
#include <cstring>

static void BM_Floor_CopyAndClearTables(benchmark::State &state)
{
    for (auto _ : state) {
        std::memcpy(previousTable, objectTable, sizeof objectTable);
        std::memset(objectTable, 0, sizeof objectTable);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * static_cast<int64_t>(sizeof objectTable));
}
BENCHMARK(BM_Floor_CopyAndClearTables);
