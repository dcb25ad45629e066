// recording.h -- recordings of a run: every frame sent and the keys that drove it
//
// The format is fixed (docs/recording.md) because other tools read it: a 16-byte header
// ("ASTREC1\n", the seed, the record size 1042), then one 1042-byte record per frame: a
// 16-byte head (keys, events, game, score, ships, wave, frame index, spare) and the
// frame's packet.  The one home of these sizes; the browser test reads them from here,
// so each keeps the form `constexpr int NAME = NUMBER;`.
#pragma once

#include "game/game.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace display {

constexpr int RECORD_HEADER_SIZE = 16;
constexpr int RECORD_PACKET_AT = 16;      // a record's bytes before the packet
constexpr int RECORD_SIZE = 1042;
constexpr char RECORD_MAGIC[9] = "ASTREC1\n";
static_assert(RECORD_SIZE == RECORD_PACKET_AT + FRAME_SIZE);

// One frame as recorded.
struct FrameRecord {
    std::uint8_t keys;          // key byte of the request that drove the frame, as sent
    std::uint8_t events;        // EVENT_* of the frame
    std::uint16_t gameNumber;   // from 1
    std::uint32_t score;
    std::uint8_t ships;         // the one in play included
    std::uint8_t wave;
    std::uint32_t frameIndex;   // since the server started, from 0
    unsigned char packet[FRAME_SIZE];
};

// The record of the frame the game has just played and drawn into packet.
FrameRecord recordOf(const game::Game &g, int keys, std::uint32_t frameIndex, const unsigned char *packet);

// Opens path for writing and writes the header; nullptr when it cannot be created.
std::FILE *recordingCreate(const std::string &path, std::uint32_t seed);

// Appends one record; false when the write failed.
bool recordingAppend(std::FILE *f, const FrameRecord &r);

// The seed of a recording's RECORD_HEADER_SIZE header bytes; false with a message in
// error when they are no recording's header.  The one reader is parseRecording (run.h).
bool recordingHeader(const unsigned char *header, std::uint32_t *seed, std::string &error);

// One RECORD_SIZE-byte record as written by recordingAppend.
FrameRecord recordFromBytes(const unsigned char *bytes);

}  // namespace display
