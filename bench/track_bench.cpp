// track_bench.cpp -- tracking and path prediction on full tables
#include "decode/objects.h"
#include "track/predict.h"
#include "track/tracker.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace {

const std::int32_t benchTags[] = {TAG_AST1, TAG_AST2, TAG_AST3, TAG_AST4, TAG_UFO};

// An 8 x 8 grid of objects 100 units apart, each with a full ring of a small move.
void fillMovingTable(GameObject *table)
{
    std::memset(table, 0, sizeof(GameObject) * MAX_OBJECTS);
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        GameObject &r = table[i];
        r.tag = benchTags[i % 5];
        r.radius = (i % 3 == 0) ? 60 : (i % 3 == 1) ? 45 : 27;
        r.x = 60 + 100 * (i % 8);
        r.y = 60 + 100 * (i / 8);
        r.historyCount = 8;
        r.historyIndex = i % 8;
        for (int s = 0; s < HISTORY_SIZE; ++s) {
            r.dxHistory[s] = (i + s) % 7 - 3;
            r.dyHistory[s] = (i * 3 + s) % 5 - 2;
        }
    }
}

} // namespace

// One cycle's prediction: a ship and 63 moving asteroids and UFO records.  kolf is
// cleared first, as the decoder would, so every cycle tests for collisions afresh.
static void BM_PredictPaths_ShipAnd63Moving(benchmark::State &state)
{
    fillMovingTable(objectTable);
    GameObject &s = objectTable[0];
    s = GameObject{};
    s.tag = TAG_SHIP;
    s.radius = 30;
    s.x = 512;
    s.y = 512;
    s.historyCount = 1;
    s.historyIndex = 1;
    s.dxHistory[0] = 14;
    for (auto _ : state) {
        for (int i = 0; i < MAX_OBJECTS; ++i) {
            objectTable[i].kolf = 0;
            objectTable[i].kolt = 0;
        }
        predictPaths();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PredictPaths_ShipAnd63Moving);

// One cycle's tracking: 64 records, each a short move from one of 64 previous records.
static void BM_TrackObjects_Full64AgainstFull64(benchmark::State &state)
{
    fillMovingTable(previousTable);
    std::memcpy(objectTable, previousTable, sizeof objectTable);
    for (int i = 0; i < MAX_OBJECTS; ++i) {
        objectTable[i].x += i % 5 - 2;
        objectTable[i].y += 1;
    }
    for (auto _ : state) {
        trackObjects();  // the same result every time: a second run is harmless
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrackObjects_Full64AgainstFull64);

// The worst case: nothing matches, so every record walks the previous table twice.
static void BM_TrackObjects_Full64NothingMatches(benchmark::State &state)
{
    fillMovingTable(previousTable);
    std::memcpy(objectTable, previousTable, sizeof objectTable);
    for (int i = 0; i < MAX_OBJECTS; ++i)
        objectTable[i].x += 30;
    for (auto _ : state) {
        trackObjects();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TrackObjects_Full64NothingMatches);
