// shapes.h -- the vector ROM: what the drawing subroutines that the display list calls draw
//
// A display list names asteroids, the saucer, explosions, the reserve ships, the
// copyright line and every character only by a subroutine address (JSRL); the picture
// behind the address lives in the machine's vector ROM, which no frame carries.  These are
// this server's drawings for every address it calls, for whoever draws its frames (the
// viewer, asteroids-view).  The player never looks inside them.
//
// Units: screen units at global scale 0.  The vector generator draws a call at the scale
// of the last LABS: scale s (0..7) multiplies by 2^s, scale s (8..15) by 2^(s-16), so
// a large asteroid (scale 0) spans about 64 units, a medium one (15) 32, a small one
// (14) 16, and text at scale 1 has characters 16 units wide and 24 high.
#pragma once

#include <vector>

// The vector ROM's subroutine addresses that the server calls: the one map of them, for
// the drawing of a frame (draw.cpp), the shapes behind them (shapes.cpp) and the viewer.
constexpr int ROM_ASTEROIDS[4] = {0x8F3, 0x8FF, 0x90D, 0x91A};   // the four asteroid shapes
constexpr int ROM_EXPLOSIONS[4] = {0x880, 0x896, 0x8B5, 0x8D0};  // growing
constexpr int ROM_SAUCER = 0x929;
constexpr int ROM_COPYRIGHT = 0x852;
constexpr int ROM_RESERVE_SHIP = 0xA6D;
constexpr int ROM_CHAR_SPACE = 0xB2C;
constexpr int ROM_CHAR_DIGITS[10] = {0xADD, 0xB2E, 0xB32, 0xB3A, 0xB41, 0xB48, 0xB4F, 0xB56, 0xB5B, 0xB63};
constexpr int ROM_CHAR_LETTER_A = 0xA78;  // letters of our own: A, then every fourth word up to Z

// One move of the beam, relative to where it stands; it draws when bright is above 0.
// A bright move of length zero is a dot.
struct ShapeStroke {
    int dx, dy;
    int bright;
};

// The strokes of the subroutine at a 12-bit address, in drawing order; empty for an
// address the server never calls.  A character leaves the beam at the next character's
// place, a reserve ship at the next ship's; the others bring it back where it started.
const std::vector<ShapeStroke> &subroutineShape(int address);
