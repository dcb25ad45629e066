// view_frames.cpp -- hand-built frames and recordings for the viewer's tests
#include "view_frames.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Indexed by shape - 1, so shapes 1..4 map to these entries.
constexpr int ADDRESS_ASTEROID[] = {0x8F3, 0x8FF, 0x90D, 0x91A};
constexpr int ADDRESS_UFO = 0x929;
constexpr int ADDRESS_SPACE = 0xB2C;
// Indexed by the digit's value, 0 to 9.
constexpr int ADDRESS_DIGIT[] = {0xADD, 0xB2E, 0xB32, 0xB3A, 0xB41, 0xB48, 0xB4F, 0xB56, 0xB5B, 0xB63};

// Sign and magnitude in 11 bits: 0x400 is the sign and the low 10 bits are the magnitude; -5 gives
// 0x405, and a magnitude of 1030 keeps only 6.
std::uint16_t signedField(int v) { return static_cast<std::uint16_t>((v < 0 ? 0x400 : 0) | (std::abs(v) & 0x3FF)); }

void put32(std::string &s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(v >> (8 * i));
}

} // namespace

// The first word is 0xE001, stored as 0x01, 0xE0 (low byte first); byte 1024 holds the frame
// number, which starts at 1.
ListBuilder::ListBuilder()
{
    frame_.packet[0] = 0x01;
    frame_.packet[1] = 0xE0;
    frame_.packet[1024] = 1;
}

// Each word goes to byte 2 * next_, low byte first; put throws std::out_of_range once next_ is
// above 512.
void ListBuilder::put(std::uint16_t word)
{
    if (next_ > 512)
        throw std::out_of_range("display list full");
    frame_.packet[2 * next_] = static_cast<unsigned char>(word);
    frame_.packet[2 * next_ + 1] = static_cast<unsigned char>(word >> 8);
    ++next_;
}

// The first word is 0xA000 plus the 10-bit y, and the second is the scale in the top nibble plus
// x: labs(100, 876, 1) writes 0xA36C, 0x1064.
ListBuilder &ListBuilder::labs(int x, int y, int scale)
{
    put(static_cast<std::uint16_t>(0xA000 | (y & 0x3FF)));
    put(static_cast<std::uint16_t>((scale & 15) << 12 | (x & 0x3FF)));
    return *this;
}

// dy goes with the opcode, then dx with the brightness: vctr(6, 112, 0, 12) writes 0x6000, 0xC070.
ListBuilder &ListBuilder::vctr(int op, int dx, int dy, int brightness)
{
    put(static_cast<std::uint16_t>((op & 15) << 12 | signedField(dy)));
    put(static_cast<std::uint16_t>((brightness & 15) << 12 | signedField(dx)));
    return *this;
}

// One word: scale bit 0 at bit 11 and scale bit 1 at bit 3, the brightness in bits 4-7, dy's sign
// at 0x400 with a 2-bit magnitude at bits 8-9, and dx's sign at 0x4 with a 2-bit magnitude at bits
// 0-1; magnitudes above 3 lose their high bits.
ListBuilder &ListBuilder::svec(int scale, int dx, int dy, int brightness)
{
    int w = 0xF000 | (scale & 1) << 11 | (scale & 2) << 2 | (brightness & 15) << 4;
    w |= (dy < 0 ? 0x400 : 0) | (std::abs(dy) & 3) << 8;
    w |= (dx < 0 ? 0x4 : 0) | (std::abs(dx) & 3);
    put(static_cast<std::uint16_t>(w));
    return *this;
}

ListBuilder &ListBuilder::jsrl(int address) { put(static_cast<std::uint16_t>(0xC000 | (address & 0xFFF))); return *this; }
ListBuilder &ListBuilder::jmpl(int word) { put(static_cast<std::uint16_t>(0xE000 | (word & 0xFFF))); return *this; }
ListBuilder &ListBuilder::halt() { put(0xB000); return *this; }
ListBuilder &ListBuilder::raw(std::uint16_t word) { put(word); return *this; }
// The following puts write from this word on, over whatever is there.
ListBuilder &ListBuilder::at(int word) { next_ = word; return *this; }

ListBuilder &ListBuilder::frameNumber(int n)
{
    frame_.packet[1024] = static_cast<unsigned char>(n);
    return *this;
}

ListBuilder &ListBuilder::asteroid(int x, int y, int scale, int shape)
{
    // The & 3 wraps shape 5 back to the first address, since (5 - 1) & 3 is 0.
    return labs(x, y, scale).vctr(7, 0, 0, 0).jsrl(ADDRESS_ASTEROID[(shape - 1) & 3]);
}

ListBuilder &ListBuilder::ufo(int x, int y, int scale) { return labs(x, y, scale).vctr(7, 0, 0, 0).jsrl(ADDRESS_UFO); }

// A lit zero-length vector at brightness 15 draws a single dot.
ListBuilder &ListBuilder::shot(int x, int y) { return labs(x, y, 0).vctr(7, 0, 0, 15); }

// The first two outline vectors are the ones the player reads (opcode 6, brightness 12,
// the first ending at the nose, both with x and y parts); two more close the triangle.
ListBuilder &ListBuilder::ship(int x, int y, int fx, int fy)
{
    // A zero component becomes 1, so the two vectors the player reads always have both parts.
    auto nonZero = [](long v) { return static_cast<int>(v == 0 ? 1 : v); };
    int lx = nonZero(std::lround(-0.7 * fx - 0.55 * fy)), ly = nonZero(std::lround(-0.7 * fy + 0.55 * fx));
    int rx = nonZero(std::lround(-0.7 * fx + 0.55 * fy)), ry = nonZero(std::lround(-0.7 * fy - 0.55 * fx));
    labs(x, y, 0);
    vctr(6, nonZero(fx), nonZero(fy), 12);
    vctr(6, nonZero(lx - fx), nonZero(ly - fy), 12);
    vctr(6, rx - lx, ry - ly, 12);
    return vctr(6, fx - rx, fy - ry, 12);
}

ListBuilder &ListBuilder::digits(int x, int y, const char *text)
{
    labs(x, y, 1).vctr(7, 0, 0, 0);
    for (const char *c = text; *c; ++c)
        jsrl(*c >= '0' && *c <= '9' ? ADDRESS_DIGIT[*c - '0'] : ADDRESS_SPACE);
    return *this;
}

std::string recordingBytes(const std::vector<RunFrame> &frames, std::uint32_t seed)
{
    // The header is 8 magic bytes plus a 4-byte seed and a 4-byte record size, the 16 bytes the
    // arena test skips; 1042 is each record's length.
    std::string s = "ASTREC1\n";
    put32(s, seed);
    put32(s, 1042);
    for (const RunFrame &f : frames) {
        // The 16 status bytes: keys (negative becomes 0x40), events, game low byte first, score,
        // ships, wave, index and two zero bytes. The packet follows them.
        s += static_cast<char>(f.keys < 0 ? 0x40 : f.keys);
        s += static_cast<char>(f.events);
        s += static_cast<char>(f.game);
        s += static_cast<char>(f.game >> 8);
        put32(s, f.score);
        s += static_cast<char>(f.ships);
        s += static_cast<char>(f.wave);
        put32(s, f.index);
        s += std::string(2, '\0');
        s.append(reinterpret_cast<const char *>(f.packet.data()), f.packet.size());
    }
    return s;
}

// Four asteroids drift at constant speeds, a small one crosses the ship's way; the ship
// sits in the middle turning slowly; a shot flies; a UFO passes; the score counts up;
// the ship is lost at frame 40 and back at frame 50.
std::vector<RunFrame> demoRun(int count)
{
    std::vector<RunFrame> run;
    for (int i = 0; i < count; ++i) {
        ListBuilder list;
        list.frameNumber((i + 1) & 0xFF);
        if (i % 2 == 1) {   // 0xE201 on odd frames, as the game alternates
            // The first word is rewritten directly as 0xE201, leaving the write position alone.
            list.frame().packet[0] = 0x01;
            list.frame().packet[1] = 0xE2;
        }
        // The score rises by 20 every ten frames, and "%5u" pads it to five calls, so 40 is drawn
        // as three blanks and two digits.
        std::uint32_t score = static_cast<std::uint32_t>(i / 10 * 20);
        char text[16];
        std::snprintf(text, sizeof text, "%5u", score);
        list.digits(100, 876, text);
        list.shot((300 + 7 * i) % 1024, 700);
        list.ufo((20 + 2 * i) % 1024, 820, 15);
        bool shipShown = i < 40 || i >= 50;
        if (shipShown) {
            double a = 0.05 * i;
            // At 0.05 radians per frame and length 112, frame 30 (angle 1.5) faces (8, 112).
            list.ship(512, 512, static_cast<int>(std::lround(112 * std::cos(a))), static_cast<int>(std::lround(112 * std::sin(a))));
        }
        list.asteroid((100 + 3 * i) % 1024, (200 + 2 * i) % 1024, 0, 1);
        // Adding 1024 before the modulo keeps it non-negative: at frame 30 this x is 840.
        list.asteroid((900 - 2 * i + 1024) % 1024, (300 + 1 * i) % 1024, 15, 2);
        list.asteroid((700 + 1 * i) % 1024, (800 - 3 * i + 1024) % 1024, 0, 3);
        list.asteroid((360 + 4 * i) % 1024, (420 + 2 * i) % 1024, 14, 4);
        list.labs(508, 508, 0).halt();

        RunFrame f = list.frame();
        // 0x40 is always set; 0x02 falls on frames 3, 10, 17 and so on, and 0x10 on frames 1, 6,
        // 11 and so on.
        f.keys = 0x40 | (i % 7 == 3 ? 0x02 : 0) | (i % 5 == 1 ? 0x10 : 0);
        f.events = (i == 40 ? 0x01 : 0) | (i == 25 ? 0x02 : 0) | (i == 0 ? 0x08 : 0) | (i % 10 == 9 ? 0x10 : 0);
        f.game = 1;
        f.score = score;
        // The count drops at frame 40 and does not return when the ship reappears at frame 50.
        f.ships = i < 40 ? 3 : 2;
        f.wave = 1;
        f.index = static_cast<std::uint32_t>(i);
        run.push_back(f);
    }
    return run;
}
