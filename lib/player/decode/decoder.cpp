// decoder.cpp -- the display-list decoder: one frame's display list into objectTable
//
// The game server sends the raw vector-generator memory, not objects.  The decoder walks
// the list as the vector generator would and recognises asteroids and the UFO by the
// drawing subroutine the list calls, the ship and shots by the shape of their vectors.
#include "decode/decoder.h"

#include "decode/objects.h"
#include "run/clock.h"
#include "trace/trace.h"
#include "wire/rom.h"
#include "wire/wire.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

int skal = 0;
int shipHistoryIndex = 0;

namespace {

constexpr int LAST_WORD = LIST_WORDS - 1;
// No honest list needs more steps than it has words; more means its jumps loop.
constexpr int MAX_INSTRUCTIONS = LIST_WORDS;

constexpr int OP_LABS = 0xA;
constexpr int OP_HALT = 0xB;
constexpr int OP_JSRL = 0xC;
constexpr int OP_RTS = 0xD;
constexpr int OP_JMPL = 0xE;
constexpr int OP_SVEC = 0xF;

constexpr int SHIP_VECTOR_OP = 6;
constexpr int SHIP_BRIGHTNESS = 12;
constexpr int SHOT_BRIGHTNESS = 15;

constexpr int RADIUS_SCALE_0 = 60;
constexpr int RADIUS_SCALE_15 = 45;
constexpr int RADIUS_OTHER_SCALE = 27;
constexpr int RADIUS_SHIP_OR_SHOT = 30;
constexpr int SCREEN_WRAP = 1024;

// The drawing subroutines of the game's ROM that the decoder knows.  The first five make
// objects and have their own listing text; the characters only name themselves.
struct Subroutine {
    int address;
    std::int32_t tag;     // 0: draws no object
    const char *text;     // listing text with the scale, for the object subroutines
    char character;       // for the character subroutines
};

constexpr Subroutine SUBROUTINES[] = {
    {ROM_ASTEROIDS[0], TAG_AST1, "Asteroid Typ 1 - skal %2d", 0},      //  0
    {ROM_ASTEROIDS[1], TAG_AST2, "Asteroid Typ 2 - skal %2d", 0},      //  1
    {ROM_ASTEROIDS[2], TAG_AST3, "Asteroid Typ 3 - skal %2d", 0},      //  2
    {ROM_ASTEROIDS[3], TAG_AST4, "Asteroid Typ 4 - skal %2d", 0},      //  3
    {ROM_SAUCER, TAG_UFO, "UFO - skal %2d ------------", 0},           //  4
    {ROM_CHAR_DIGITS[0], 0, nullptr, '0'},                             //  5
    {ROM_CHAR_SPACE, 0, nullptr, ' '},                                 //  6
    {ROM_CHAR_DIGITS[1], 0, nullptr, '1'},                             //  7
    {ROM_CHAR_DIGITS[2], 0, nullptr, '2'},                             //  8
    {ROM_CHAR_DIGITS[3], 0, nullptr, '3'},                             //  9
    {ROM_CHAR_DIGITS[4], 0, nullptr, '4'},                             // 10
    {ROM_CHAR_DIGITS[5], 0, nullptr, '5'},                             // 11
    {ROM_CHAR_DIGITS[6], 0, nullptr, '6'},                             // 12
    {ROM_CHAR_DIGITS[7], 0, nullptr, '7'},                             // 13
    {ROM_CHAR_DIGITS[8], 0, nullptr, '8'},                             // 14
    {ROM_CHAR_DIGITS[9], 0, nullptr, '9'},                             // 15
};
static_assert(std::size(SUBROUTINES) == 16);

// Everything the walk over one frame knows; rebuilt for every frame.
struct FrameWalk {
    const unsigned char *packet;
    int counter;              // word counter: the word being read
    double beamX, beamY;      // where the vectors have led the beam since the last LABS
    double anchorX, anchorY;  // the last LABS position: where recognised objects stand
    int shipState;            // 0 none, 1 after the first ship vector, 2 ship recognised
    double shipPointX, shipPointY;  // the beam after the first ship vector
    double facingX, facingY;  // the recognised ship's facing vector
    std::int32_t pendingTag;  // the object the current instruction makes, or 0
    int used;                 // records of objectTable in use
    bool listing;             // the listing is wanted
};

// Word n of the packet, little-endian.  Word 512 is the frame number and the spare byte,
// read when a two-word instruction starts at the last word.
int wordAt(const unsigned char *packet, int n) { return packet[2 * n] | packet[2 * n + 1] << 8; }

// LABS: a new beam position, anchor and scale.  Reads the second word; sets skal.
void decodeLabs(FrameWalk &w, int first)
{
    int second = wordAt(w.packet, ++w.counter);
    double x = second & 0x3FF;
    double y = first & 0x3FF;
    skal = second >> 12;
    w.beamX = w.anchorX = x;
    w.beamY = w.anchorY = y;
    if (w.listing)
        std::fprintf(traceFile, "%04X LABS  x=%7.2f,  y=%7.2f skal=%2d", second, x, y, skal);
}

// VCTR: moves the beam; a dot of full brightness is a shot, two vectors of opcode 6 and
// brightness 12 in a row are the ship.  Updates the ship-vector state, ShotAnz, shipFound.
void decodeVctr(FrameWalk &w, int op, int first)
{
    int second = wordAt(w.packet, ++w.counter);
    double divisor = static_cast<double>(1 << ((9 - op - skal) & 15));
    double dy = (first & 0x3FF) / divisor;
    if (first & 0x400)
        dy = -dy;
    double dx = (second & 0x3FF) / divisor;
    if (second & 0x400)
        dx = -dx;
    int brightness = second >> 12;
    w.beamX += dx;
    w.beamY += dy;

    if (brightness == SHOT_BRIGHTNESS && dx == 0 && dy == 0) {
        ++ShotAnz;
        w.pendingTag = TAG_SHOT;
        if (w.listing)
            std::fprintf(traceFile, "%04X SHOT  x=%7.2f,  y=%7.2f div=%5.1f intens=%2d *", second, w.beamX,
                         w.beamY, divisor, brightness);
        return;
    }
    if (op == SHIP_VECTOR_OP && brightness == SHIP_BRIGHTNESS && dx != 0 && dy != 0) {
        if (w.shipState == 0) {
            w.shipPointX = w.beamX;
            w.shipPointY = w.beamY;
            w.shipState = 1;
            if (w.listing)
                std::fprintf(traceFile, "%04X SHIP dx=%7.2f, dy=%7.2f div=%5.1f intens=%2d spx=%7.2f spy=%7.2f",
                             second, dx, dy, divisor, brightness, w.shipPointX, w.shipPointY);
        } else if (w.shipState == 1) {
            w.facingX = w.shipPointX - w.anchorX;
            w.facingY = w.shipPointY - w.anchorY;
            w.shipState = 2;
            ++shipFound;
            w.pendingTag = TAG_SHIP;
            if (w.listing)
                std::fprintf(traceFile, "%04X SHIP dx=%7.2f, dy=%7.2f div=%5.1f intens=%2d orx=%7.2f ory=%7.2f",
                             second, dx, dy, divisor, brightness, w.facingX, w.facingY);
        }
        // A ship vector after the ship: one ship per frame, nothing more to say.
        return;
    }
    // The two ship vectors must follow each other; any other long vector breaks a pair.
    if (w.shipState == 1)
        w.shipState = 0;
    if (w.listing)
        std::fprintf(traceFile, "%04X VCTR dx=%7.2f, dy=%7.2f div=%5.1f intens=%2d", second, dx, dy, divisor,
                     brightness);
}

// SVEC: moves the beam by a short vector; never an object.  Reads skal.
void decodeSvec(FrameWalk &w, int word)
{
    int scale = (((word >> 11) & 1) + 2 * ((word >> 3) & 1) + skal) & 3;
    double divisor = static_cast<double>(1 << (7 - scale));
    double dy = (word & 0x300) / divisor;
    if (word & 0x400)
        dy = -dy;
    double dx = ((word & 3) * 256) / divisor;
    if (word & 4)
        dx = -dx;
    int brightness = (word >> 4) & 15;
    w.beamX += dx;
    w.beamY += dy;
    if (w.listing)
        std::fprintf(traceFile, "     SVEC dx=%7.2f, dy=%7.2f div=%5.1f intens=%2d", dx, dy, divisor, brightness);
}

// JSRL: the called subroutine says what is drawn; asteroids and the UFO become pending.
void decodeJsrl(FrameWalk &w, int word)
{
    int address = word & 0xFFF;
    const Subroutine *known = nullptr;
    for (const Subroutine &s : SUBROUTINES)
        if (s.address == address)
            known = &s;
    if (known != nullptr)
        w.pendingTag = known->tag;
    if (!w.listing)
        return;
    std::fputs("     JSRL *** ", traceFile);
    if (known != nullptr && known->text != nullptr) {
        std::fprintf(traceFile, known->text, skal);
        return;
    }
    std::fprintf(traceFile, "%04X - skal %2d", address, skal);
    if (known != nullptr)
        std::fprintf(traceFile, " - '%c'", known->character);
}

// HALT: the dump of the list up to here, titled with the frame number and the time.
void decodeHalt(const FrameWalk &w)
{
    if (w.listing)
        std::fputs("     HALT ", traceFile);
    if (!tracing(TRACE_FRAME_DUMP))
        return;
    int second, millisecond;
    clockTimeOfDay(&second, &millisecond);
    char title[64];
    std::snprintf(title, sizeof title, "Frame %d t=%2d,%3d", w.packet[FRAME_NUMBER_AT], second, millisecond);
    errdmp(title, w.packet, (2 * w.counter + 15) & ~15);
}

// A changed coordinate of a UFO copy back onto the screen; 1024 itself stays.
double wrapCoordinate(double v)
{
    if (v < 0)
        v += SCREEN_WRAP;
    if (v > SCREEN_WRAP)
        v -= SCREEN_WRAP;
    return v;
}

// A record as the decoder starts to fill it: everything but the stored path points
// zero, no path.
void clearRecord(GameObject &r)
{
    std::memset(static_cast<void *>(&r), 0, RECORD_HEAD_SIZE);
    r.pathForm = PATH_NONE;
}

// The pending object into the next free record, if there is one.  A ship also leaves its
// facing sample and heading; a UFO is followed by as many of its four offset copies as
// still fit.  Updates asteroidCount, shipHistoryIndex and MaxObjects.
void createRecord(FrameWalk &w)
{
    if (w.used >= MAX_OBJECTS)
        return;
    GameObject &o = objectTable[w.used++];
    clearRecord(o);
    o.tag = w.pendingTag;
    o.x = w.anchorX;
    o.y = w.anchorY;
    if (isTargetKind(o.tag))
        o.radius = skal == 0 ? RADIUS_SCALE_0 : skal == 15 ? RADIUS_SCALE_15 : RADIUS_OTHER_SCALE;
    else
        o.radius = RADIUS_SHIP_OR_SHOT;
    if (isAsteroid(o.tag))
        ++asteroidCount;

    if (o.tag == TAG_SHIP) {
        int i = shipHistoryIndex;
        o.dxHistory[i] = w.facingX;
        o.dyHistory[i] = w.facingY;
        o.historyCount = 1;
        o.historyIndex = (i + 1) % HISTORY_SIZE;
        o.heading = std::atan2(w.facingY, w.facingX) * DEGREES_PER_RADIAN;
        shipHistoryIndex = o.historyIndex;
    }

    if (o.tag == TAG_UFO) {
        // Copies around the UFO let tracking and prediction see it across the edges.
        const double off = (2 * o.radius) / 5;
        const double shift[4][2] = {{off, 0}, {0, -off}, {-off, 0}, {0, off}};
        for (const auto &d : shift) {
            if (w.used >= MAX_OBJECTS)
                break;
            GameObject &copy = objectTable[w.used++];
            std::memcpy(static_cast<void *>(&copy), &o, RECORD_HEAD_SIZE);
            if (d[0] != 0)
                copy.x = wrapCoordinate(copy.x + d[0]);
            else
                copy.y = wrapCoordinate(copy.y + d[1]);
        }
    }

    if (w.used > MaxObjects)
        MaxObjects = w.used;
}

} // namespace

// Called by playFrame once per received packet, before tracking.  Reads the packet,
// traceFile and traceFlags; writes objectTable, previousTable, the counters of objects.h,
// skal and shipHistoryIndex.  Of the tables it touches only the records in use and the
// end mark after them: previousTable gets the heads (all but the stored path points) of
// the records that were in use, and each record filled starts cleared.  An invalid frame
// (word 0 & 0x1FF is not 1) only clears the per-frame counts and shipHistoryIndex and
// leaves both tables as they were.
void decodeFrame(const unsigned char *packet)
{
    shipFound = 0;
    ShotAnz = 0;
    asteroidCount = 0;
    if ((wordAt(packet, 0) & 0x1FF) != 1) {
        shipHistoryIndex = 0;
        return;
    }

    ++FrameCounter;
    int frameNumber = packet[FRAME_NUMBER_AT];
    if (frameNumber != (lastFrameNumber + 1) % 256)
        ++FramesMissed;
    lastFrameNumber = frameNumber;

    // Only the records in use and the end mark after them: the stored points are never
    // read in previousTable, and every record the walk fills is cleared as it is taken.
    int live = tableLength(objectTable);
    int kept = live < MAX_OBJECTS ? live + 1 : MAX_OBJECTS;
    for (int i = 0; i < kept; ++i)
        std::memcpy(static_cast<void *>(&previousTable[i]), &objectTable[i], RECORD_HEAD_SIZE);

    FrameWalk w{};
    w.packet = packet;
    w.counter = 1;
    w.listing = tracing(TRACE_LISTING);

    for (int decoded = 1;; ++decoded) {
        w.pendingTag = 0;
        int first = wordAt(packet, w.counter);
        int op = first >> 12;
        if (w.listing)
            std::fprintf(traceFile, "\n%03X %04X ", w.counter, first);

        switch (op) {
        case OP_LABS:
            decodeLabs(w, first);
            break;
        case OP_HALT:
            decodeHalt(w);
            break;
        case OP_JSRL:
            decodeJsrl(w, first);
            break;
        case OP_RTS:
            break;
        case OP_JMPL:
            if (w.listing)
                std::fprintf(traceFile, "     JMPL loc %04X", first & 0x1FF);
            break;
        case OP_SVEC:
            decodeSvec(w, first);
            break;
        default:
            decodeVctr(w, op, first);
            break;
        }

        if (op == OP_JMPL)
            w.counter = first & 0x1FF;
        else
            ++w.counter;

        if (w.pendingTag != 0)
            createRecord(w);

        if (op == OP_HALT || w.counter > LAST_WORD || decoded > MAX_INSTRUCTIONS)
            break;
    }
    if (w.used < MAX_OBJECTS)
        clearRecord(objectTable[w.used]);   // the end of the table

    if (shipFound == 0)
        shipHistoryIndex = 0;
}
