// dvg.h -- a tiny assembler for vector-generator display lists, to build frames in tests,
// and a walk that reads a frame's list back instruction by instruction
//
// A DisplayList is one frame as the game server sends it (wire/wire.h): 512 little-endian
// words of display list, the frame number (byte 1024) and a spare byte (1025).  Word 0,
// which only says whether the frame is valid, is 0xE001 (a jump to word 1) unless set
// otherwise; instructions are appended from word 1 on, and every word not written is 0.
//
//     DisplayList list;
//     list.labs(400, 480, 0).jsrl(DVG_ASTEROID_1).halt();
//     decodeFrame(list.data());
//
// Fields are taken as the hardware encodes them, without checks, so a test can also
// build what the real game never draws: values are masked into their bits.  Signed
// displacements set the sign bit when negative; a negative zero needs raw().  Word 512
// is the frame-number and spare bytes: an instruction appended at word 511 runs into
// them, exactly as a decoder reading its second word would.  Writing past word 512
// throws std::out_of_range.
#pragma once

#include "wire/rom.h"
#include "wire/wire.h"

#include <array>
#include <cstdint>
#include <vector>

// Drawing subroutines of the game's ROM (JSRL addresses).
constexpr int DVG_ASTEROID_1 = ROM_ASTEROIDS[0];
constexpr int DVG_ASTEROID_2 = ROM_ASTEROIDS[1];
constexpr int DVG_ASTEROID_3 = ROM_ASTEROIDS[2];
constexpr int DVG_ASTEROID_4 = ROM_ASTEROIDS[3];
constexpr int DVG_UFO = ROM_SAUCER;
constexpr int DVG_CHAR_0 = ROM_CHAR_DIGITS[0];
constexpr int DVG_CHAR_SPACE = ROM_CHAR_SPACE;

constexpr int DVG_FRAME_SIZE = FRAME_SIZE;
constexpr int DVG_LIST_WORDS = LIST_WORDS;

class DisplayList {
public:
    // An empty list: word 0 = 0xE001, frame number 1, nothing else written.
    DisplayList();

    // Word 0, for the validity test.
    DisplayList &start(std::uint16_t word0);
    // Byte 1024 and byte 1025.
    DisplayList &frameNumber(int number);
    DisplayList &spare(int byte);
    // Moves the append position to word n (0..512), e.g. to place the target of a JMPL.
    DisplayList &at(int n);
    // The word the next instruction takes.
    int here() const { return next_; }

    // LABS: beam and anchor to (x, y) 0..1023, scale 0..15 (the decoder's skal).
    DisplayList &labs(int x, int y, int scale);
    // VCTR: op 0..9 (also its scale), displacements -1023..1023, brightness 0..15.
    DisplayList &vctr(int op, int dx, int dy, int brightness);
    // SVEC: scale 0..3 (bit 11 low, bit 3 high), displacements -3..3, brightness 0..15.
    DisplayList &svec(int scale, int dx, int dy, int brightness);
    // JSRL to a 12-bit address; JMPL to a word (12 bits kept: the decoder reads 9).
    DisplayList &jsrl(int address);
    DisplayList &jmpl(int word);
    // Return from subroutine (opcode 0xD) and HALT (0xB000).
    DisplayList &rts();
    DisplayList &halt();
    // Any word as it stands.
    DisplayList &raw(std::uint16_t word);

    // Objects as the game draws them.  Each starts with its own LABS.
    DisplayList &asteroid(int x, int y, int scale, int shape);   // shape 1..4
    DisplayList &ufo(int x, int y, int scale);
    DisplayList &shot(int x, int y);
    // The ship at (x, y) facing (fx, fy), both non-zero, at most 127 (LABS scale 0, so a
    // ship vector's displacement is its magnitude / 8).
    DisplayList &ship(int x, int y, int fx, int fy);

    // Word n as it stands now.
    std::uint16_t word(int n) const;
    const unsigned char *data() const { return bytes_.data(); }
    const std::array<unsigned char, DVG_FRAME_SIZE> &bytes() const { return bytes_; }

private:
    void put(int n, std::uint16_t word);

    std::array<unsigned char, DVG_FRAME_SIZE> bytes_{};
    int next_ = 1;
};

// One instruction of a display list as dvgWalk meets it.
struct DvgInstruction {
    int at;       // the number of its first word
    int op;       // its opcode: the first word's top four bits
    int w0, w1;   // its words; w1 is 0 for an instruction of one word
    // VCTR: the signed displacements (raw, before the scale) and the brightness.
    int dx() const { return (w1 & 0x400 ? -1 : 1) * (w1 & 0x3FF); }
    int dy() const { return (w0 & 0x400 ? -1 : 1) * (w0 & 0x3FF); }
    int bright() const { return w1 >> 12; }
    // LABS: the place and the scale.
    int x() const { return w1 & 0x3FF; }
    int y() const { return w0 & 0x3FF; }
    int scale() const { return w1 >> 12; }
    // JSRL and JMPL: the 12-bit address.
    int address() const { return w0 & 0xFFF; }
};

// Word n (0..512) of a frame, as the little-endian bytes 2n and 2n + 1 hold it.
int dvgWord(const unsigned char *frame, int n);

// A frame's display list in order from word 1, read as the game lays it out: opcodes
// 0..0xA (VCTR, LABS) take two words, every other opcode one; no JSRL, JMPL or RTS is
// followed.  Ends with the HALT (included) or when the next instruction would start at
// word 512 (LIST_WORDS); an instruction of two words at word 511 takes word 512, the
// frame-number and spare bytes.  Reads FRAME_SIZE bytes at most; keeps no state.
std::vector<DvgInstruction> dvgWalk(const unsigned char *frame);
