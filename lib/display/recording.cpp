// recording.cpp -- writing and reading the recording format, little-endian throughout
#include "display/recording.h"

#include <algorithm>
#include <cstring>

namespace display {

namespace {

// Writes into a caller's buffer at a fixed offset, low byte first; nothing checks the buffer's
// size.
void put16(unsigned char *p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// Low half, then high half, giving four little-endian bytes.
void put32(unsigned char *p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

// These readers undo put16 and put32 byte for byte.
std::uint32_t get16(const unsigned char *p) { return p[0] | static_cast<std::uint32_t>(p[1]) << 8; }
std::uint32_t get32(const unsigned char *p) { return get16(p) | get16(p + 2) << 16; }

} // namespace

FrameRecord recordOf(const game::Game &g, int keys, std::uint32_t frameIndex, const unsigned char *packet)
{
    // Value-initialised, so every field not set below starts at zero.
    FrameRecord r{};
    r.keys = static_cast<std::uint8_t>(keys);
    r.events = static_cast<std::uint8_t>(g.events);
    // The game number is how many games g.games holds, cut to 16 bits.
    r.gameNumber = static_cast<std::uint16_t>(g.games.size());
    r.score = static_cast<std::uint32_t>(g.score);
    // Ships and wave are clamped so that a negative or oversized count cannot wrap inside its
    // byte.
    r.ships = static_cast<std::uint8_t>(std::clamp(g.ships, 0, 255));
    r.wave = static_cast<std::uint8_t>(std::clamp(g.wave, 0, 255));
    r.frameIndex = frameIndex;
    std::memcpy(r.packet, packet, FRAME_SIZE);
    return r;
}

// Called once by the server when --record is given.
std::FILE *recordingCreate(const std::string &path, std::uint32_t seed)
{
    // Mode "wb" empties any existing file at the path.
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return nullptr;
    unsigned char header[RECORD_HEADER_SIZE];
    // Header layout: 8 magic bytes, the seed at byte 8, and the record size at byte 12.
    std::memcpy(header, RECORD_MAGIC, 8);
    put32(header + 8, seed);
    put32(header + 12, RECORD_SIZE);
    // When the header write fails, the file is closed and nullptr is returned, so a caller never
    // holds a file without a header.
    if (std::fwrite(header, sizeof header, 1, f) != 1) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// Called by the server for every frame it sends.
bool recordingAppend(std::FILE *f, const FrameRecord &r)
{
    // Zero-initialised, so the two spare head bytes (14 and 15) are always written as 0.
    unsigned char b[RECORD_SIZE] = {};
    b[0] = r.keys;
    b[1] = r.events;
    put16(b + 2, r.gameNumber);
    put32(b + 4, r.score);
    b[8] = r.ships;
    b[9] = r.wave;
    put32(b + 10, r.frameIndex);
    std::memcpy(b + RECORD_PACKET_AT, r.packet, FRAME_SIZE);
    return std::fwrite(b, sizeof b, 1, f) == 1;
}

// Called by parseRecording before it reads the records.
bool recordingHeader(const unsigned char *header, std::uint32_t *seed, std::string &error)
{
    // Only the 8 magic characters are compared; the terminating zero of RECORD_MAGIC is not part
    // of the file.
    if (std::memcmp(header, RECORD_MAGIC, 8) != 0) {
        error = "not a recording (no ASTREC1 header)";
        return false;
    }
    // A different record size is refused here rather than misread, because every record offset
    // depends on it.
    if (get32(header + 12) != RECORD_SIZE) {
        error = "recording has records of " + std::to_string(get32(header + 12)) + " bytes, not " +
                std::to_string(RECORD_SIZE);
        return false;
    }
    *seed = get32(header + 8);
    return true;
}

// Reads the same offsets recordingAppend writes; b must hold RECORD_SIZE bytes.
FrameRecord recordFromBytes(const unsigned char *b)
{
    FrameRecord r{};
    r.keys = b[0];
    r.events = b[1];
    r.gameNumber = static_cast<std::uint16_t>(get16(b + 2));
    r.score = get32(b + 4);
    r.ships = b[8];
    r.wave = b[9];
    r.frameIndex = get32(b + 10);
    std::memcpy(r.packet, b + RECORD_PACKET_AT, FRAME_SIZE);
    return r;
}

}  // namespace display
