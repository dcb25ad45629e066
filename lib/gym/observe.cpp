// observe.cpp -- a frame's bytes and its objects table (its grey image: pixels.cpp)
#include "gym/observe.h"

#include "ace/scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ace::Scene, ace::SceneRock, ace::SceneShot, ace::readScene, ace::SCENE_MAX_ROCKS, ace::SCENE_MAX_SHOTS;

namespace gym {

static_assert(OBJECT_ROCK_ROWS == SCENE_MAX_ROCKS && OBJECT_SHOT_ROWS == SCENE_MAX_SHOTS);

namespace {

constexpr int SCREEN_W = 1024;           // x 0..1023
constexpr int SCREEN_H = 768;            // y 128..895

// The shorter way from a to b across the wrapping screen, for a frame's coordinates (10
// bits: 0..1023 on both axes): x -512..511, y -384..383.  A mask and at most two steps
// instead of the remainders a division gives.
static_assert((SCREEN_W & (SCREEN_W - 1)) == 0, "the width wraps by a mask");

int wrappedX(int a, int b)
{
    int d = (b - a) & (SCREEN_W - 1);
    return d >= SCREEN_W / 2 ? d - SCREEN_W : d;
}

int wrappedY(int a, int b)
{
    int d = b - a;             // -1023..1023
    if (d < -SCREEN_H / 2)
        d += SCREEN_H;         // -384..1023
    if (d >= SCREEN_H / 2)
        d -= SCREEN_H;         // -384..383
    return d;
}

struct Near {
    int distance;   // squared, screen units
    int index;
    int dx, dy;     // the offset from the ship (0 without one)
};

// Zeroes n rows.  Only the rows no object fills are cleared: the whole table cleared first,
// by a memset of its constant size, is a string instruction slow to start, which cost
// about a tenth of the table's time.
void clearRows(float *row, int n)
{
    std::memset(row, 0, sizeof(float) * OBJECT_COLUMNS * static_cast<std::size_t>(n));
}

// The offset of (x, y) from the ship, none without one.
Near offset(const Scene &s, int x, int y, int index)
{
    if (!s.ship)
        return Near{0, index, 0, 0};
    int dx = wrappedX(s.shipX, x), dy = wrappedY(s.shipY, y);
    return Near{dx * dx + dy * dy, index, dx, dy};
}

// Fills one row of an object that is not the ship.
void objectRow(float *row, int x, int y, int size, const Near &near)
{
    row[0] = 1.0f;
    row[1] = static_cast<float>(x);
    row[2] = static_cast<float>(y);
    row[3] = static_cast<float>(near.dx);
    row[4] = static_cast<float>(near.dy);
    row[5] = static_cast<float>(size);
}

// The order of n objects by their distance from the ship (the list's order without one),
// ties in the list's order: an insertion sort, as stable as std::stable_sort and quicker
// on a few dozen.
template <typename Object>
int nearestFirst(const Scene &s, const Object *objects, int n, Near *order)
{
    for (int i = 0; i < n; ++i) {
        Near near = offset(s, objects[i].x, objects[i].y, i);
        int j = i;
        for (; j > 0 && order[j - 1].distance > near.distance; --j)
            order[j] = order[j - 1];
        order[j] = near;
    }
    return n;
}

} // namespace

bool obsKindFromName(const std::string &name, ObsKind *kind)
{
    if (name == "frame")
        *kind = ObsKind::Frame;
    else if (name == "objects")
        *kind = ObsKind::Objects;
    else if (name == "pixels")
        *kind = ObsKind::Pixels;
    else
        return false;
    return true;
}

std::size_t obsBytes(const ObsForm &form)
{
    switch (form.kind) {
    case ObsKind::Frame:
        return FRAME_SIZE;
    case ObsKind::Objects:
        return sizeof(float) * OBJECT_ROWS * OBJECT_COLUMNS;
    case ObsKind::Pixels:
        return static_cast<std::size_t>(form.height) * form.width;
    }
    return 0;
}

void observe(const unsigned char *frame, const ObsForm &form, void *out)
{
    switch (form.kind) {
    case ObsKind::Frame:
        std::memcpy(out, frame, FRAME_SIZE);
        break;
    case ObsKind::Objects:
        observeObjects(frame, static_cast<float *>(out));
        break;
    case ObsKind::Pixels:
        observePixels(frame, form.height, form.width, static_cast<std::uint8_t *>(out));
        break;
    }
}

// The ace's reader sees the frame; the table is what it found, in fixed rows, every cell
// written once.
void observeObjects(const unsigned char *frame, float *out)
{
    Scene s;
    readScene(frame, FRAME_SIZE, &s);
    if (!s.valid) {
        clearRows(out, OBJECT_ROWS);
        return;
    }
    float *ship = out + OBJECT_SHIP_ROW * OBJECT_COLUMNS;
    if (s.ship) {
        // The nose's parts are small whole numbers: their squares' sum is exact, and its root
        // rounded once.
        double length = std::sqrt(static_cast<double>(s.noseX) * s.noseX + static_cast<double>(s.noseY) * s.noseY);
        ship[0] = 1.0f;
        ship[1] = static_cast<float>(s.shipX);
        ship[2] = static_cast<float>(s.shipY);
        ship[3] = length > 0 ? static_cast<float>(s.noseX / length) : 0.0f;
        ship[4] = length > 0 ? static_cast<float>(s.noseY / length) : 0.0f;
        ship[5] = 0.0f;
    } else {
        clearRows(ship, 1);
    }
    float *saucerRow = out + OBJECT_SAUCER_ROW * OBJECT_COLUMNS;
    if (s.saucer) {
        objectRow(saucerRow, s.saucerX, s.saucerY, s.saucerSmall ? 1 : 0, offset(s, s.saucerX, s.saucerY, 0));
    } else {
        clearRows(saucerRow, 1);
    }
    Near order[SCENE_MAX_ROCKS];
    int rocks = nearestFirst(s, s.rocks, std::min(s.rockCount, SCENE_MAX_ROCKS), order);
    for (int i = 0; i < rocks; ++i) {
        const SceneRock &r = s.rocks[order[i].index];
        objectRow(out + (OBJECT_FIRST_ROCK + i) * OBJECT_COLUMNS, r.x, r.y, r.size, order[i]);
    }
    clearRows(out + (OBJECT_FIRST_ROCK + rocks) * OBJECT_COLUMNS, OBJECT_ROCK_ROWS - rocks);
    int shots = nearestFirst(s, s.shots, std::min(s.shotCount, SCENE_MAX_SHOTS), order);
    for (int i = 0; i < shots; ++i) {
        const SceneShot &shot = s.shots[order[i].index];
        objectRow(out + (OBJECT_FIRST_SHOT + i) * OBJECT_COLUMNS, shot.x, shot.y, 0, order[i]);
    }
    clearRows(out + (OBJECT_FIRST_SHOT + shots) * OBJECT_COLUMNS, OBJECT_SHOT_ROWS - shots);
}

} // namespace gym
