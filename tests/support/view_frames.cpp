// view_frames.cpp -- hand-built frames and recordings for the viewer's tests
#include "support/view_frames.h"

#include "display/recording.h"
#include "wire/rom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

using display::RECORD_MAGIC, display::RECORD_SIZE, display::RunFrame;

namespace {

// Appends v as four bytes, least significant first; 1042 (0x412) appends 0x12, 0x04, 0x00, 0x00.
void put32(std::string &s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>(v >> (8 * i));
}

} // namespace

// Copies the list's bytes into the start of a default RunFrame's packet, so the status fields keep
// their defaults; the list must not be longer than the packet, because std::copy does no bounds
// check.
RunFrame frameOf(const DisplayList &list)
{
    RunFrame f;
    std::copy(list.bytes().begin(), list.bytes().end(), f.packet.begin());
    return f;
}

DisplayList &shipOutline(DisplayList &list, int x, int y, int fx, int fy)
{
    // A zero component becomes 1, so the first two vectors always have both an x and a y part even
    // when the facing is along an axis.
    auto nonZero = [](long v) { return static_cast<int>(v == 0 ? 1 : v); };
    // The two rear corners: the facing reversed and shortened by 0.7, then pushed sideways by 0.55
    // of the facing turned a quarter. For facing (112, 0) this gives l = (-78, 62) and r = (-78,
    // -62).
    int lx = nonZero(std::lround(-0.7 * fx - 0.55 * fy)), ly = nonZero(std::lround(-0.7 * fy + 0.55 * fx));
    int rx = nonZero(std::lround(-0.7 * fx + 0.55 * fy)), ry = nonZero(std::lround(-0.7 * fy - 0.55 * fx));
    list.labs(x, y, 0);
    // Centre to nose.
    list.vctr(6, nonZero(fx), nonZero(fy), 12);
    // Nose to the left corner; with facing (112, 0) this is (-190, 62).
    list.vctr(6, nonZero(lx - fx), nonZero(ly - fy), 12);
    // Left corner to right corner, not forced non-zero; with facing (112, 0) it is (0, -124).
    list.vctr(6, rx - lx, ry - ly, 12);
    return list.vctr(6, fx - rx, fy - ry, 12);
}

DisplayList &digits(DisplayList &list, int x, int y, const char *text)
{
    // The LABS sets scale 1, and a dark zero-length vector follows it. Each character then becomes
    // one JSRL: a digit goes to its ROM_CHAR_DIGITS entry, and anything else, such as the leading
    // blanks of "%5u", goes to DVG_CHAR_SPACE.
    list.labs(x, y, 1).vctr(7, 0, 0, 0);
    for (const char *c = text; *c; ++c)
        list.jsrl(*c >= '0' && *c <= '9' ? ROM_CHAR_DIGITS[*c - '0'] : DVG_CHAR_SPACE);
    return list;
}

std::string recordingBytes(const std::vector<RunFrame> &frames, std::uint32_t seed)
{
    // The header is the magic, then the seed and the record size, each as four little-endian
    // bytes.
    std::string s = RECORD_MAGIC;
    put32(s, seed);
    put32(s, RECORD_SIZE);
    for (const RunFrame &f : frames) {
        // Each record is 16 status bytes followed by the packet. A negative keys value is written
        // as 0x40, the bit every demoRun frame carries.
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
        DisplayList list;
        // The frame number wraps at 256: frame 0 is numbered 1, and frame 255 is numbered 0.
        list.frameNumber((i + 1) & 0xFF);
        if (i % 2 == 1)
            list.start(0xE201);   // the game alternates the two jumps
        // The score rises by 20 every ten frames: frames 0..9 score 0, and frame 25 scores 40.
        std::uint32_t score = static_cast<std::uint32_t>(i / 10 * 20);
        char text[16];
        // The width of five right-aligns the score, so 40 becomes "   40", which is five calls:
        // three blanks and two digits.
        std::snprintf(text, sizeof text, "%5u", score);
        digits(list, 100, 876, text);
        // Positions wrap modulo 1024, the range of the 10-bit LABS coordinates; the shot moves 7
        // per frame, so at frame 30 it is at x 510.
        list.shot((300 + 7 * i) % 1024, 700);
        list.ufo((20 + 2 * i) % 1024, 820, 15);
        bool shipShown = i < 40 || i >= 50;
        if (shipShown) {
            // The facing turns 0.05 radians per frame at length 112; frame 0 faces (112, 0), and
            // frame 30 (angle 1.5) faces (8, 112).
            double a = 0.05 * i;
            shipOutline(list, 512, 512, static_cast<int>(std::lround(112 * std::cos(a))), static_cast<int>(std::lround(112 * std::sin(a))));
        }
        list.asteroid((100 + 3 * i) % 1024, (200 + 2 * i) % 1024, 0, 1);
        // Adding 1024 before the modulo keeps the coordinate non-negative; at frame 30 this
        // asteroid's x is (900 - 60 + 1024) % 1024 = 840.
        list.asteroid((900 - 2 * i + 1024) % 1024, (300 + 1 * i) % 1024, 15, 2);
        list.asteroid((700 + 1 * i) % 1024, (800 - 3 * i + 1024) % 1024, 0, 3);
        list.asteroid((360 + 4 * i) % 1024, (420 + 2 * i) % 1024, 14, 4);
        list.labs(508, 508, 0).halt();

        RunFrame f = frameOf(list);
        // Bit 0x40 is always set; 0x02 is added on frames 3, 10, 17 and so on, and 0x10 on frames
        // 1, 6, 11 and so on.
        f.keys = 0x40 | (i % 7 == 3 ? 0x02 : 0) | (i % 5 == 1 ? 0x10 : 0);
        f.events = (i == 40 ? 0x01 : 0) | (i == 25 ? 0x02 : 0) | (i == 0 ? 0x08 : 0) | (i % 10 == 9 ? 0x10 : 0);
        f.game = 1;
        f.score = score;
        // The reserve count drops at frame 40 and stays at 2 after the ship reappears at frame 50.
        f.ships = i < 40 ? 3 : 2;
        f.wave = 1;
        f.index = static_cast<std::uint32_t>(i);
        run.push_back(f);
    }
    return run;
}
