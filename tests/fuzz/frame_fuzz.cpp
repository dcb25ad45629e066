// frame_fuzz.cpp -- libFuzzer target: arbitrary datagrams through the player's whole cycle
//
// Any sender's datagram of the right length is taken as a frame, so every byte pattern
// must leave the player sound.  One input is a short run of frames (1026 bytes each, a
// short last piece padded with zeros) played from a fresh start, so that what tracking
// and the decisions carry from frame to frame is exercised and a finding replays alone.
// Bit 0 of a frame's spare byte (1025) switches every trace bit on for that frame, into
// a scratch file, so that the listing and the dumps are formatted too.
#include "cycle/cycle.h"
#include "decide/aim.h"
#include "decode/objects.h"
#include "link/link.h"
#include "trace/trace.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int FRAMES_PER_INPUT = 4;
constexpr int ALL_TRACE_BITS = 31;

std::FILE *scratchTrace = nullptr;

// What the decoder promises every later step, whatever the frame: known tags from
// record 0 without gaps, never more than 64 records, positions on the screen.
void checkTable()
{
    int n = tableLength(objectTable);
    for (int i = n; i < MAX_OBJECTS; ++i)
        if (objectTable[i].tag != 0)
            __builtin_trap();
    for (int i = 0; i < n; ++i) {
        const GameObject &o = objectTable[i];
        if (!isTargetKind(o.tag) && o.tag != TAG_SHIP && o.tag != TAG_SHOT)
            __builtin_trap();
        if (!(o.x >= 0 && o.x <= 1024 && o.y >= 0 && o.y <= 1024))
            __builtin_trap();
    }
    if (MaxObjects > MAX_OBJECTS || asteroidCount > n || shipFound > 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    computeShotTab();   // before the trace opens: its start-up lines are not what is fuzzed
    scratchTrace = std::tmpfile();
    return scratchTrace != nullptr ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    resetPlayerState();
    std::rewind(scratchTrace);   // the file never grows beyond one input's trace
    traceFile = scratchTrace;
    std::size_t offset = 0;
    for (int frame = 0; frame < FRAMES_PER_INPUT && (frame == 0 || offset < size); ++frame) {
        std::size_t piece = size - offset < FRAME_SIZE ? size - offset : FRAME_SIZE;
        std::memset(framePacket, 0, FRAME_SIZE);
        std::memcpy(framePacket, data + offset, piece);
        offset += piece;
        traceFlags = (framePacket[FRAME_SIZE - 1] & 1) ? ALL_TRACE_BITS : 0;
        playFrame(framePacket);
        checkTable();
    }
    traceFile = nullptr;
    traceFlags = 0;
    return 0;
}
