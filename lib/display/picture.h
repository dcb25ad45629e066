// picture.h -- the display list drawn as the vector generator draws it: lines and calls
//
// The interpreter walks one frame's list the way the Atari DVG executes it: LABS sets
// the beam and the global scale, VCTR and SVEC move the beam (drawing when their
// brightness is above 0), JSRL runs a drawing subroutine, JMPL jumps, HALT ends.  The
// subroutines live in the machine's vector ROM, which the frame does not carry: their
// strokes come from a SubroutineShapes source (the game server's own shapes).
#pragma once

#include <functional>
#include <vector>

namespace display {

// One move of the beam inside a subroutine, relative to where it stands.
struct Stroke {
    double dx, dy;
    int brightness;   // 0 moves without drawing
};

// What a call of a subroutine draws.  Most subroutines draw from where the beam stands;
// one that places itself begins with a LABS of its own, which moves the beam to (x, y)
// and sets the global scale that its strokes are drawn at and that holds after it.
struct Shape {
    bool placesItself = false;
    double x = 0, y = 0;          // its own LABS, when it places itself
    int scale = 0;
    std::vector<Stroke> strokes;  // from the beam's place (or its own), in drawing order
};

// Fills shape with what a call of the subroutine at `address` draws at global scale
// `scale` (0..15, the last LABS); false for an address it does not know.
using SubroutineShapes = std::function<bool(int address, int scale, Shape &shape)>;

// A line the list draws itself; a dot when both ends are the same point (shots).
struct Segment {
    double x0, y0, x1, y1;
    int brightness;   // 1..15
};

// One JSRL: where the beam stood, at which scale, and whether the shapes know it.  A
// subroutine that places itself draws from its own place, not the call's.
struct Call {
    double x, y;
    int scale;
    int address;
    bool known;
};

struct Picture {
    std::vector<Segment> segments;   // drawn by the list's own VCTR and SVEC
    std::vector<Call> calls;
    bool halted = false;             // the walk ended at a HALT
};

// Walks the 1026-byte frame from word 0 (a JMPL into the list) and fills out (cleared first;
// a picture kept from frame to frame keeps its room, so a walk allocates nothing).  The walk
// stops at a HALT, after the list's last word, or after a bound on the instructions
// executed, so that a JMPL loop cannot hang it.
void drawDisplayList(const unsigned char *packet, const SubroutineShapes &shapes, Picture &out);

// The lines one call draws, in screen coordinates, appended to out.
void expandCall(const Call &call, const SubroutineShapes &shapes, std::vector<Segment> &out);

// Where a call's drawing begins: the shape's own place if it places itself, else the
// beam's place at the call.
void drawingStart(const Call &call, const Shape &shape, double &x, double &y);

// The displacement of a vector of own scale op (VCTR: its opcode; SVEC: its 2-bit scale
// plus 2) and magnitude at global scale: magnitude / 2^(9 - (op + scale) mod 16), and
// nothing once that sum passes 9, as the DVG's scale counter overflows.
double vectorLength(int op, int scale, int magnitude);

// A subroutine's DVG instructions as the vector ROM holds them (VCTR, SVEC, up to a
// return or HALT), run at the given global scale: for shape sources kept as words.  A
// LABS as the first instruction places the shape: the strokes after it run at its scale.
void shapeOfWords(const unsigned short *words, int count, int scale, Shape &shape);

}  // namespace display
