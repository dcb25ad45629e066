// trace_fuzz.cpp -- libFuzzer target: a player trace file handed to the viewer, as text
//
// The viewer rebuilds frames from a trace's hex dumps, whatever else the file holds.
// The frames it finds go through the vector walk, the player's code and the page.
#include "view_fuzz.h"

#include <cstddef>
#include <cstdint>

using display::RecordedRun, display::parsePlayerTrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    RecordedRun run;
    std::string error;
    if (!parsePlayerTrace(text, run, error)) {
        if (error.empty() || !run.frames.empty())
            __builtin_trap();
        return 0;
    }
    if (run.frames.empty() || run.hasStatus)
        __builtin_trap();
    viewFuzzedRun(run);
    return 0;
}
