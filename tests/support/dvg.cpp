// dvg.cpp -- the display-list assembler that tests build frames with, and the walk that reads them back
#include "support/dvg.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// Sign bit 10 and a ten-bit magnitude, as VCTR holds each displacement.
std::uint16_t signedTen(int v)
{
    // Sign-magnitude, not two's complement: -5 gives 0x405, and a magnitude above 1023 keeps only
    // its low ten bits.
    return static_cast<std::uint16_t>((v < 0 ? 0x400 : 0) | (std::abs(v) & 0x3FF));
}

// Sign and two-bit magnitude of an SVEC displacement, sign at bit 2, magnitude at bits 1-0.
std::uint16_t signedTwo(int v)
{
    // -3 gives 4 | 3 = 7; magnitudes above 3 keep only their low two bits.
    return static_cast<std::uint16_t>((v < 0 ? 4 : 0) | (std::abs(v) & 3));
}

constexpr int SHIP_VECTOR_DIVISOR = 8;   // opcode 6 at scale 0

} // namespace

DisplayList::DisplayList()
{
    // 0xE001 is the encoding of jmpl(1), so a fresh list jumps past word 0 to word 1, where
    // dvgWalk also starts reading.
    put(0, 0xE001);
    frameNumber(1);
}

DisplayList &DisplayList::start(std::uint16_t word0)
{
    put(0, word0);
    return *this;
}

DisplayList &DisplayList::frameNumber(int number)
{
    // Only the low byte is kept: frame number 300 is stored as 44.
    bytes_[1024] = static_cast<unsigned char>(number);
    return *this;
}

DisplayList &DisplayList::spare(int byte)
{
    bytes_[1025] = static_cast<unsigned char>(byte);
    return *this;
}

DisplayList &DisplayList::at(int n)
{
    if (n < 0 || n > DVG_LIST_WORDS)
        throw std::out_of_range("display list word out of range");
    // Later raw calls write from word n onward; put still rejects any write outside
    // 0..DVG_LIST_WORDS.
    next_ = n;
    return *this;
}

DisplayList &DisplayList::labs(int x, int y, int scale)
{
    // y goes in the first word and x with the scale in the second: labs(100, 200, 1) gives 0xA0C8
    // then 0x1064.
    raw(static_cast<std::uint16_t>(0xA000 | (y & 0x3FF)));
    return raw(static_cast<std::uint16_t>((scale & 15) << 12 | (x & 0x3FF)));
}

DisplayList &DisplayList::vctr(int op, int dx, int dy, int brightness)
{
    raw(static_cast<std::uint16_t>((op & 15) << 12 | signedTen(dy)));
    return raw(static_cast<std::uint16_t>((brightness & 15) << 12 | signedTen(dx)));
}

DisplayList &DisplayList::svec(int scale, int dx, int dy, int brightness)
{
    std::uint16_t w = 0xF000;
    // Scale bit 0 moves to bit 11 and bit 1 to bit 3, so scale 3 adds 0x0808.
    w |= static_cast<std::uint16_t>((scale & 1) << 11 | (scale & 2) << 2);
    w |= static_cast<std::uint16_t>(signedTwo(dy) << 8);
    w |= signedTwo(dx);
    w |= static_cast<std::uint16_t>((brightness & 15) << 4);
    return raw(w);
}

DisplayList &DisplayList::jsrl(int address) { return raw(static_cast<std::uint16_t>(0xC000 | (address & 0xFFF))); }

DisplayList &DisplayList::jmpl(int word) { return raw(static_cast<std::uint16_t>(0xE000 | (word & 0xFFF))); }

DisplayList &DisplayList::rts() { return raw(0xD000); }

DisplayList &DisplayList::halt() { return raw(0xB000); }

DisplayList &DisplayList::raw(std::uint16_t word)
{
    put(next_, word);
    // put throws before next_ advances, so a write past the end leaves next_ where it was.
    ++next_;
    return *this;
}

DisplayList &DisplayList::asteroid(int x, int y, int scale, int shape)
{
    static const int ADDRESSES[4] = {DVG_ASTEROID_1, DVG_ASTEROID_2, DVG_ASTEROID_3, DVG_ASTEROID_4};
    // (shape - 1) & 3 wraps the index: shape 1 picks the first routine, 5 the first again, 0 the
    // fourth.
    return labs(x, y, scale).jsrl(ADDRESSES[(shape - 1) & 3]);
}

DisplayList &DisplayList::ufo(int x, int y, int scale) { return labs(x, y, scale).jsrl(DVG_UFO); }

DisplayList &DisplayList::shot(int x, int y) { return labs(x, y, 0).vctr(0, 0, 0, 15); }

DisplayList &DisplayList::ship(int x, int y, int fx, int fy)
{
    // The facing vector is where the first ship vector leads the beam from the anchor.
    labs(x, y, 0);
    // Out along the facing and straight back by the same amount, so the beam returns to the
    // anchor; fx 3 becomes a displacement of 24.
    vctr(6, fx * SHIP_VECTOR_DIVISOR, fy * SHIP_VECTOR_DIVISOR, 12);
    return vctr(6, -fx * SHIP_VECTOR_DIVISOR, -fy * SHIP_VECTOR_DIVISOR, 12);
}

std::uint16_t DisplayList::word(int n) const
{
    if (n < 0 || n > DVG_LIST_WORDS)
        throw std::out_of_range("display list word out of range");
    // Words are stored little-endian: low byte first.
    return static_cast<std::uint16_t>(bytes_[2 * n] | bytes_[2 * n + 1] << 8);
}

void DisplayList::put(int n, std::uint16_t word)
{
    if (n < 0 || n > DVG_LIST_WORDS)
        throw std::out_of_range("display list word out of range");
    bytes_[2 * n] = static_cast<unsigned char>(word & 0xFF);
    bytes_[2 * n + 1] = static_cast<unsigned char>(word >> 8);
}

int dvgWord(const unsigned char *frame, int n) { return frame[2 * n] | frame[2 * n + 1] << 8; }

std::vector<DvgInstruction> dvgWalk(const unsigned char *frame)
{
    std::vector<DvgInstruction> list;
    // Opcodes up to 0xA take two words and their second word is recorded; the others take one
    // word. The walk goes through memory in order without following jumps or subroutine calls, and
    // it stops at the first 0xB or at the end of the list.
    for (int w = 1; w < DVG_LIST_WORDS;) {
        int word = dvgWord(frame, w);
        int op = word >> 12;
        if (op <= 0xA) {
            list.push_back({w, op, word, dvgWord(frame, w + 1)});
            w += 2;
        } else {
            list.push_back({w, op, word, 0});
            w += 1;
            if (op == 0xB)
                break;
        }
    }
    return list;
}
