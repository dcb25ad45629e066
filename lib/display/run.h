// run.h -- one run as the viewer reads it: the frames, the keys and the game's status
//
// A run comes from a recording of the game server (docs/recording.md) or from a player
// trace file written with -T=31, whose frame dumps hold the display lists.  Records are
// numbered from 0 in file order; that number is what --from, --count, --svg and the
// page call a frame.
#pragma once

#include "game/game.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace display {

struct RunFrame {
    std::array<unsigned char, FRAME_SIZE> packet{};
    int keys = -1;          // key byte of the request that drove this frame; -1 unknown
    int events = 0;         // EVENT_* bits of game/game.h (recordings only)
    int game = 0;           // game number from 1; 0 unknown
    std::uint32_t score = 0;
    int ships = 0;          // ships left, the one in play included
    int wave = 0;
    std::uint32_t index = 0;  // the server's frame index, or the trace's frame number
};

struct FrameRecord;

// A recorded frame as a frame of a run: its packet, keys and status.  Who reads a
// recording and who records a game as it plays both fill their runs through it.
RunFrame runFrameOf(const FrameRecord &record);

struct RecordedRun {
    bool hasStatus = false;     // events, game, score, ships and wave are known
    std::uint32_t seed = 0;     // the game seed of a recording
    std::string kind;           // "recording" or "trace"
    std::vector<RunFrame> frames;
};

// Reads a server recording; a cut-off last record is dropped.  False with a message in
// error when the file cannot be read or is no recording.
bool readRecording(const std::string &path, RecordedRun &run, std::string &error);

// Either a recording or the frame dumps of a player trace file (their hex lines need
// trace flag 1 as well as 4; each frame takes the key byte of the request line written
// before it), told apart by the recording's magic bytes.
bool readRun(const std::string &path, RecordedRun &run, std::string &error);

// The same from bytes already in memory (the tests feed these).
bool parseRecording(const std::string &bytes, RecordedRun &run, std::string &error);
bool parsePlayerTrace(const std::string &text, RecordedRun &run, std::string &error);

}  // namespace display
