// picture.cpp -- the vector generator's walk over one display list
#include "display/picture.h"
#include "wire/wire.h"

namespace display {

namespace {

constexpr int STEP_LIMIT = 4 * LIST_WORDS;

int wordAt(const unsigned char *packet, int n)
{
    return packet[2 * n] | packet[2 * n + 1] << 8;
}

double signedPart(int word, int magnitude, int signBit, int op, int scale)
{
    double v = vectorLength(op, scale, magnitude);
    return (word & signBit) != 0 ? -v : v;
}

// VCTR from its two words: the displacement and its brightness.
Stroke longVector(int w1, int w2, int scale)
{
    int op = w1 >> 12;
    return {signedPart(w2, w2 & 0x3FF, 0x400, op, scale), signedPart(w1, w1 & 0x3FF, 0x400, op, scale),
            w2 >> 12};
}

// SVEC: 2-bit magnitudes standing in bits 9-8 and 1-0 of a 10-bit field.
Stroke shortVector(int w, int scale)
{
    int op = 2 + (((w >> 11) & 1) | ((w >> 2) & 2));
    return {signedPart(w, (w & 3) << 8, 0x4, op, scale), signedPart(w, w & 0x300, 0x400, op, scale),
            (w >> 4) & 0xF};
}

} // namespace

double vectorLength(int op, int scale, int magnitude)
{
    int total = (op + scale) & 15;
    if (total > 9)
        return 0.0;
    return magnitude / static_cast<double>(1 << (9 - total));
}

void shapeOfWords(const unsigned short *words, int count, int scale, Shape &shape)
{
    for (int i = 0; i < count; ++i) {
        int w = words[i];
        int op = w >> 12;
        if (op <= 9) {
            if (i + 1 >= count)
                return;
            shape.strokes.push_back(longVector(w, words[i + 1], scale));
            ++i;
        } else if (op == 0xF) {
            shape.strokes.push_back(shortVector(w, scale));
        } else if (op == 0xA && i == 0 && count >= 2) {
            shape.placesItself = true;
            shape.y = w & 0x3FF;
            shape.x = words[1] & 0x3FF;
            shape.scale = scale = words[1] >> 12;
            ++i;
        } else {
            return;   // a return, a HALT or anything a shape does not hold
        }
    }
}

void drawingStart(const Call &call, const Shape &shape, double &x, double &y)
{
    x = shape.placesItself ? shape.x : call.x;
    y = shape.placesItself ? shape.y : call.y;
}

void drawDisplayList(const unsigned char *packet, const SubroutineShapes &shapes, Picture &out)
{
    out.segments.clear();   // cleared, not replaced: a caller that keeps its picture keeps the room
    out.calls.clear();
    out.halted = false;
    double x = 512, y = 512;   // the beam before the first LABS: the middle
    int scale = 0;
    int n = 0;
    thread_local Shape shape;   // its strokes' room serves every call of every walk
    for (int step = 0; step < STEP_LIMIT && n < LIST_WORDS; ++step) {
        int w = wordAt(packet, n);
        int op = w >> 12;
        if (op <= 9 || op == 0xF) {
            Stroke s = op == 0xF ? shortVector(w, scale) : longVector(w, wordAt(packet, n + 1), scale);
            n += op == 0xF ? 1 : 2;
            if (s.brightness > 0)
                out.segments.push_back({x, y, x + s.dx, y + s.dy, s.brightness});
            x += s.dx;
            y += s.dy;
        } else if (op == 0xA) {
            int w2 = wordAt(packet, n + 1);
            y = w & 0x3FF;
            x = w2 & 0x3FF;
            scale = w2 >> 12;
            n += 2;
        } else if (op == 0xB) {
            out.halted = true;
            return;
        } else if (op == 0xC) {
            int address = w & 0xFFF;
            shape.placesItself = false;
            shape.x = shape.y = 0;
            shape.scale = 0;
            shape.strokes.clear();
            bool known = shapes && shapes(address, scale, shape);
            out.calls.push_back({x, y, scale, address, known});
            drawingStart(out.calls.back(), shape, x, y);
            if (shape.placesItself)
                scale = shape.scale;
            for (const Stroke &s : shape.strokes) {   // the beam ends where the subroutine leaves it
                x += s.dx;
                y += s.dy;
            }
            ++n;
        } else if (op == 0xE) {
            n = w & 0x1FF;
        } else {
            ++n;   // a return with nothing to return to
        }
    }
}

void expandCall(const Call &call, const SubroutineShapes &shapes, std::vector<Segment> &out)
{
    thread_local Shape shape;
    shape.placesItself = false;
    shape.x = shape.y = 0;
    shape.scale = 0;
    shape.strokes.clear();
    if (!call.known || !shapes || !shapes(call.address, call.scale, shape))
        return;
    double x, y;
    drawingStart(call, shape, x, y);
    for (const Stroke &s : shape.strokes) {
        if (s.brightness > 0)
            out.push_back({x, y, x + s.dx, y + s.dy, s.brightness});
        x += s.dx;
        y += s.dy;
    }
}

}  // namespace display
