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

#include "wire/rom.h"

#include <vector>

namespace game {

// The addresses themselves (ROM_*) are the link's: wire/rom.h.

// One move of the beam, relative to where it stands; it draws when bright is above 0.
// A bright move of length zero is a dot.
struct ShapeStroke {
    int dx, dy;
    int bright;
};

// A subroutine's drawing.  Most draw from where the beam stands, at the scale of the
// caller's last LABS.  One that places itself (the copyright line, called bare) begins
// with a LABS of its own: the beam goes to (x, y), the global scale becomes `scale`, and
// its strokes are drawn at that scale, whatever came before the call.
struct SubroutineShape {
    bool placesItself = false;
    int x = 0, y = 0, scale = 0;         // its own LABS, when it places itself
    std::vector<ShapeStroke> strokes;    // in drawing order, from the beam's place
};

// The drawing of the subroutine at a 12-bit address; no strokes for an address the
// server never calls.  A character leaves the beam at the next character's place, a
// reserve ship at the next ship's; the others bring it back where they started.
const SubroutineShape &subroutineShape(int address);

}  // namespace game
