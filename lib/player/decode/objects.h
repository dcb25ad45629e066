// objects.h -- the object table: the player's picture of one frame, and the frame counters
//
// The decoder rebuilds objectTable from nothing on every valid frame, after copying it
// into previousTable; tracking, prediction and the decisions then add their results to
// the same records.  Every walk over a table stops at a tag of 0 or after MAX_OBJECTS
// records, whichever comes first.  Only the records in use and the one after them (tag 0)
// are kept up to date: a record beyond that holds whatever an earlier frame left in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

constexpr int MAX_OBJECTS = 64;
constexpr int HISTORY_SIZE = 8;      // slots of the motion ring
constexpr int PATH_LENGTH = 1024;    // predicted frames
constexpr double DEGREES_PER_RADIAN = 57.29577950560105;   // headings are in degrees
constexpr int OWN_SHOT_MARK = 42;    // fireLock of a shot seen leaving the ship: our own

// Four ASCII characters in a little-endian 32-bit integer: in memory they spell the tag.
constexpr std::int32_t makeTag(const char (&text)[5])
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24);
}

constexpr std::int32_t TAG_AST1 = makeTag("AST1");
constexpr std::int32_t TAG_AST2 = makeTag("AST2");
constexpr std::int32_t TAG_AST3 = makeTag("AST3");
constexpr std::int32_t TAG_AST4 = makeTag("AST4");
constexpr std::int32_t TAG_UFO = makeTag("UFO!");
constexpr std::int32_t TAG_SHIP = makeTag("SHIP");
constexpr std::int32_t TAG_SHOT = makeTag("SHOT");

static_assert(TAG_AST1 == 0x31545341 && TAG_UFO == 0x214F4655 && TAG_SHIP == 0x50494853 &&
              TAG_SHOT == 0x544F4853);

inline bool isAsteroid(std::int32_t tag)
{
    return tag == TAG_AST1 || tag == TAG_AST2 || tag == TAG_AST3 || tag == TAG_AST4;
}

// Asteroids and the UFO: the objects that are predicted and can become targets.
inline bool isTargetKind(std::int32_t tag) { return isAsteroid(tag) || tag == TAG_UFO; }

// How a record's path points are kept; pathPointX/pathPointY read every form alike.
enum PathForm : std::int32_t {
    PATH_STORED = 0,  // pathX/pathY hold every point (a record built by hand, or the plain replay)
    PATH_NONE = 1,    // not predicted: every point reads 0, as in a cleared record
    PATH_RING = 2,    // the whole-number replay: point k from ringX/ringY and the round's step
};

// One object of one frame.  Everything before pathX is zero when the decoder starts to
// fill it (pathForm then says PATH_NONE); the two point arrays are read only under
// PATH_STORED.
struct GameObject {
    std::int32_t tag;             // what the object is; 0 ends the table
    std::int32_t radius;          // collision radius in screen units
    std::int32_t distance;        // from the ship, truncated (target selection)
    std::int32_t turnCost;        // |heading difference to the predicted position| * 0.25
    std::int32_t historyCount;    // valid samples in the motion ring, 0..8 (the ship: 1)
    std::int32_t historyIndex;    // ring slot the next sample takes, 0..7
    std::int32_t kolf;            // 1 when the predicted path hits the ship
    std::int32_t kolt;            // frames until that hit, 1..1024
    std::int32_t fireLock;        // frames a target stays unchosen; OWN_SHOT_MARK on a shot of our own
    double x;                     // screen position
    double y;
    double heading;               // degrees; the ship's facing direction
    double dxHistory[HISTORY_SIZE];  // motion ring; the ship keeps its facing vector here
    double dyHistory[HISTORY_SIZE];
    std::int32_t pathForm;        // a PathForm
    std::int32_t stepX;           // PATH_RING: the ring's sum, one round of HISTORY_SIZE frames
    std::int32_t stepY;
    std::int32_t ringX[HISTORY_SIZE];  // PATH_RING: the unwrapped points 0..7 of the path
    std::int32_t ringY[HISTORY_SIZE];
    std::int32_t pathX[PATH_LENGTH];  // PATH_STORED: position k+1 frames ahead, 0..1023
    std::int32_t pathY[PATH_LENGTH];
};

static_assert(std::is_standard_layout_v<GameObject>);

// The bytes of a record that every form of it uses: all but the stored path points.
constexpr std::size_t RECORD_HEAD_SIZE = offsetof(GameObject, pathX);

// A path coordinate of the whole-number replay: the biased truncation of a whole number
// p (p itself, or p + 1 when p is negative), then its low ten bits, so -1 is 1023 and
// 1030 is 6.
inline int wrapPathCoordinate(int p) { return (p + (p < 0)) & (1024 - 1); }

// The path point k + 1 frames ahead of r, k in 0..PATH_LENGTH-1, whatever its form.
inline int pathPointX(const GameObject &r, int k)
{
    if (r.pathForm == PATH_RING)
        return wrapPathCoordinate(r.ringX[k % HISTORY_SIZE] + (k / HISTORY_SIZE) * r.stepX);
    return r.pathForm == PATH_NONE ? 0 : r.pathX[k];
}

inline int pathPointY(const GameObject &r, int k)
{
    if (r.pathForm == PATH_RING)
        return wrapPathCoordinate(r.ringY[k % HISTORY_SIZE] + (k / HISTORY_SIZE) * r.stepY);
    return r.pathForm == PATH_NONE ? 0 : r.pathY[k];
}

// The current frame's objects, in drawing order, a UFO followed by its four copies.
extern GameObject objectTable[MAX_OBJECTS];

// objectTable as it stood at the end of the previous valid frame, without the stored path
// points (pathX, pathY); read by tracking only.
extern GameObject previousTable[MAX_OBJECTS];

// Valid frames decoded since the start of the run.
extern int FrameCounter;

// Valid frames whose number did not follow the previous one.
extern int FramesMissed;

// Frame number of the last valid frame.
extern int lastFrameNumber;

// Most records any frame has used, UFO copies included.
extern int MaxObjects;

// Asteroid records written for the current frame.
extern int asteroidCount;

// 1 when the current frame drew the ship.
extern int shipFound;

// Shots recognised in the current frame.
extern int ShotAnz;

// Number of records in use: the walk limit of every loop over the table.
inline int tableLength(const GameObject *table)
{
    int n = 0;
    while (n < MAX_OBJECTS && table[n].tag != 0)
        ++n;
    return n;
}
