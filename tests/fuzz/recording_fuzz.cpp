// recording_fuzz.cpp -- libFuzzer target: a recording handed to the viewer, as bytes
//
// The viewer reads any file it is given.  A recording it accepts has the header and
// whole 1042-byte records (a cut-off last one is dropped); each record's packet goes
// through the vector walk, the player's code and the page.
#include "view_fuzz.h"

#include "display/recording.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using display::RECORD_HEADER_SIZE, display::RECORD_MAGIC, display::RECORD_SIZE, display::RecordedRun;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    RecordedRun run;
    std::string error;
    if (!parseRecording(bytes, run, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (size < RECORD_HEADER_SIZE || std::memcmp(data, RECORD_MAGIC, 8) != 0 ||
        run.frames.size() != (size - RECORD_HEADER_SIZE) / RECORD_SIZE ||
        !run.hasStatus)
        __builtin_trap();
    viewFuzzedRun(run);
    return 0;
}
