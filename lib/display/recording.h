// recording.h -- recordings of a run: every frame sent and the keys that drove it
//
// The format is fixed (docs/recording.md) because other tools read it: a 16-byte header
// ("ASTREC1\n", the seed, the record size 1042), then one 1042-byte record per frame.
#pragma once

#include "game/game.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int RECORD_SIZE = 1042;
constexpr int RECORD_HEADER_SIZE = 16;
constexpr char RECORD_MAGIC[9] = "ASTREC1\n";

// One frame as recorded.
struct FrameRecord {
    std::uint8_t keys;          // key byte of the request that drove the frame, as sent
    std::uint8_t events;        // EVENT_* of the frame
    std::uint16_t gameNumber;   // from 1
    std::uint32_t score;
    std::uint8_t ships;         // the one in play included
    std::uint8_t wave;
    std::uint32_t frameIndex;   // since the server started, from 0
    unsigned char packet[PACKET_SIZE];
};

// The record of the frame the game has just played and drawn into packet.
FrameRecord recordOf(const Game &g, int keys, std::uint32_t frameIndex, const unsigned char *packet);

// Opens path for writing and writes the header; nullptr when it cannot be created.
std::FILE *recordingCreate(const std::string &path, std::uint32_t seed);

// Appends one record; false when the write failed.
bool recordingAppend(std::FILE *f, const FrameRecord &r);

// The seed of a recording's RECORD_HEADER_SIZE header bytes; false with a message in
// error when they are no recording's header.  The one reader is parseRecording (run.h).
bool recordingHeader(const unsigned char *header, std::uint32_t *seed, std::string &error);

// One RECORD_SIZE-byte record as written by recordingAppend.
FrameRecord recordFromBytes(const unsigned char *bytes);
