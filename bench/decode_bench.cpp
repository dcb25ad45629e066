// decode_bench.cpp -- decodeFrame on a frame that fills every record, against the floor
//
// The frame is a busy screen: the ship, the UFO with its copies, eight shots and fifty
// asteroids of every shape and size, 64 records in all.  Every decode copies the heads of
// the records in use into previousTable and clears each record it fills; the bulk copy
// and clear of the full tables (floor_bench.cpp) is the older, larger figure to set it
// against.
#include "decode/decoder.h"
#include "decode/objects.h"
#include "support/dvg.h"

#include <benchmark/benchmark.h>

namespace {

DisplayList fullFrame()
{
    DisplayList list;
    list.ship(512, 512, 3, 2).ufo(100, 900, 15);
    for (int i = 0; i < 8; ++i)
        list.shot(20 + 120 * i, 40 + 7 * i);
    for (int i = 0; i < 50; ++i)
        list.asteroid(17 * i + 5, 1000 - 19 * i, i % 3 == 0 ? 0 : i % 3 == 1 ? 15 : 14, 1 + i % 4);
    return list.halt();
}

} // namespace

static void BM_DecodeFrame_Full64(benchmark::State &state)
{
    const DisplayList list = fullFrame();
    decodeFrame(list.data());
    if (tableLength(objectTable) != MAX_OBJECTS)
        state.SkipWithError("the frame does not fill the table");
    for (auto _ : state) {
        decodeFrame(list.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * MAX_OBJECTS *
                            static_cast<int64_t>(RECORD_HEAD_SIZE));
}
BENCHMARK(BM_DecodeFrame_Full64);
