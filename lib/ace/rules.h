// rules.h -- the rules as the ace computes with them: the wrap, the collision test, a shot's start
//
// Small whole-number helpers that following objects, the aim and the choice of action all
// use.  Everything here is exact: places are whole eighths, as the game keeps them, and
// the rounding helpers do without library calls so that every build gives the same keys.
#pragma once

#include "game/game.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace ace {

inline constexpr int SPEED_MIN = -31;
inline constexpr int SPEED_MAX = 31;
inline constexpr int ROCK_SPEED_MIN = 6;          // an asteroid's axis is never slower
inline constexpr int SAUCER_VX = 16;              // eighths per frame across
inline constexpr int SHOT_FRAMES_MAX = 72;
inline constexpr int SHOT_TIMER_TICKS = 18;       // a shot's timer, run down every fourth frame
inline constexpr int MAX_TURN_FRAMES = 43;        // half a turn
inline constexpr int THREAT_HORIZON = 90;         // frames looked ahead for what will hit the ship
inline constexpr double STEPS_PER_RADIAN = 128 / 3.14159265358979323846;
inline constexpr double VECTOR = 127;             // eighths of a direction vector

// How far ahead the decision follows a target: the longest turn and the longest flight.
inline constexpr int ACE_PATH_FRAMES = 118;
static_assert(ACE_PATH_FRAMES >= MAX_TURN_FRAMES + SHOT_FRAMES_MAX + 1);

// Collision radii in quarter units (the rules' table).
inline constexpr int SHOT_VS_ROCK[3] = {132, 72, 42};
inline constexpr int SHIP_VS_ROCK[3] = {160, 100, 70};
inline constexpr int SHOT_VS_SAUCER[2] = {72, 42};   // large, small
inline constexpr int SAUCER_VS_SHIP[2] = {79, 61};
inline constexpr int SHOT_VS_SHIP = 42;

inline int wrap(int v, int size) { return ((v % size) + size) % size; }

// std::floor and std::ceil to a whole number without the library call.
inline int floorInt(double v)
{
    int t = static_cast<int>(v);
    return t > v ? t - 1 : t;
}

inline int ceilInt(double v)
{
    int t = static_cast<int>(v);
    return t < v ? t + 1 : t;
}

// std::lround without the library call: halves away from zero.
inline int roundHalfAway(double v)
{
    int r = static_cast<int>(v);
    double f = v - r;
    return f >= 0.5 ? r + 1 : f <= -0.5 ? r - 1 : r;
}

// wrap for a value within a world's size of the world: no division.
inline int wrapNear(int v, int size)
{
    if (v < 0)
        v += size;
    else if (v >= size)
        v -= size;
    return v < 0 || v >= size ? wrap(v, size) : v;
}

// The nearest copy of v to near, in a world of the given size.
inline int unwrapNear(int v, int near, int size)
{
    int d = wrap(v - near + size / 2, size) - size / 2;
    return near + d;
}

inline double unwrapNear(double v, double near, int size)
{
    double d = v - near;
    d -= size * floorInt(d / size + 0.5);
    return near + d;
}

// unwrapNear for whole and half eighths, where every step is exact: no division.
inline double halvesNear(double v, double near, int size)
{
    double d = v - near;
    while (d >= size / 2)
        d -= size;
    while (d < -size / 2)
        d += size;
    return near + d;
}

// A screen y as the world's y in eighths (screen y 128 is world 0).
inline int worldY(int screenY) { return screenY - 128; }

// The rules' collision test, after a quick look that most pairs fail: the octagon lies
// within the square of half-side 2r + 1 eighths.
inline bool hits(int ax, int ay, int bx, int by, int r)
{
    int reach = 2 * r + 1;
    if (ax - bx > reach || bx - ax > reach || ay - by > reach || by - ay > reach)
        return false;
    return game::collides(ax, ay, bx, by, r);
}

// How many frames a shot fired in the frame of our clock `firedFrame` is drawn for.
inline int lifeOfShot(long long firedFrame)
{
    // The timer runs down on frames divisible by 4, after the frame it was fired in.
    int r = static_cast<int>(firedFrame & 3);
    return SHOT_TIMER_TICKS * 4 - r;
}

// What a shot fired in direction d does from a ship at rest: how far from the ship it is
// first drawn, and its velocity, eighths; one row for each of the 256 directions.
struct ShotTable {
    int dx[256], dy[256], vx[256], vy[256];
    ShotTable();
};
// The one table, made at start-up from the rules' direction vectors (rules.cpp).
extern const ShotTable SHOTS;

// What a shot fired now from (x, y) at rest in direction d does: its first drawn place
// and its velocity, eighths.
inline void shotStart(int x, int y, int d, int *sx, int *sy, int *vx, int *vy)
{
    *vx = SHOTS.vx[d];
    *vy = SHOTS.vy[d];
    *sx = wrapNear(x + SHOTS.dx[d], game::WORLD_W);
    *sy = wrapNear(y + SHOTS.dy[d], game::WORLD_H);
}

// The ship's course while it coasts (no thrust, no jump): its place (eighths, wrapped)
// and the high bytes of its velocity m frames from now, by the rules' drag on even frames
// and its motion by the high bytes.  At rest it stays where it is, and only frame 0 is
// kept: x(m) and the others read the course of either.
struct ShipPath {
    int xs[ACE_PATH_FRAMES + 1], ys[ACE_PATH_FRAMES + 1];
    int vxs[ACE_PATH_FRAMES + 1], vys[ACE_PATH_FRAMES + 1];   // high bytes, eighths per frame
    bool moving = false;   // the high bytes are not all 0 in the frames ahead
    double speed = 0;      // eighths per frame now: the most it moves in any frame ahead
    // The most, either axis, by which a shot fired k frames from now, m - k frames into its
    // flight, is off the place it would have if the ship had been at rest where it will be
    // in frame m (the drag in between): a shot of a moving ship is a resting ship's shot,
    // seen from the ship, to within errAt[m] eighths.  It grows with m; kept only of a
    // moving ship.
    int errAt[ACE_PATH_FRAMES + 1];

    // What following the course to the next frame needs (followCourse()): the number of
    // frame 0, the whole velocity (1/256 eighths) in frame 1 and in the last frame, and how
    // far the course has strayed from the straight line along each axis in the last frame.
    int frame = -1;
    int vx1 = 0, vy1 = 0, vxLast = 0, vyLast = 0;
    int strayXLast = 0, strayYLast = 0;

    int x(int m) const { return xs[moving ? m : 0]; }
    int y(int m) const { return ys[moving ? m : 0]; }
    int vx(int m) const { return vxs[moving ? m : 0]; }
    int vy(int m) const { return vys[moving ? m : 0]; }
};

namespace course_detail {

// One frame of coasting from frame m - 1 to frame m of p: drag on even frames, then the
// move by the high bytes.  Reads and writes the velocity (1/256 eighths); writes frame m's
// place and high bytes.
inline void coastFrame(ShipPath *p, int m, bool drag, int *vx, int *vy)
{
    if (drag) {
        *vx = game::dragged(*vx);
        *vy = game::dragged(*vy);
    }
    const int hx = *vx >> 8, hy = *vy >> 8;
    p->xs[m] = wrapNear(p->xs[m - 1] + hx, game::WORLD_W);
    p->ys[m] = wrapNear(p->ys[m - 1] + hy, game::WORLD_H);
    p->vxs[m] = hx;
    p->vys[m] = hy;
}

// errAt from the high bytes: the straight line from frame 0 at its velocity against the
// course itself; drag only ever brings a high byte nearer 0 (never past it), so the line
// from frame 0 strays the farthest, and more with every frame.
inline void straying(ShipPath *p)
{
    const int hx0 = p->vxs[0], hy0 = p->vys[0];
    int ex = 0, ey = 0;
    p->errAt[0] = 0;
    for (int m = 1; m <= ACE_PATH_FRAMES; ++m) {
        ex += hx0 - p->vxs[m];
        ey += hy0 - p->vys[m];
        p->errAt[m] = std::max(std::abs(ex), std::abs(ey));
    }
    p->strayXLast = ex;
    p->strayYLast = ey;
    p->speed = std::hypot(hx0, hy0);
}

} // namespace course_detail

// The course of a ship at (x, y) eighths with velocity (vx, vy) in 1/256 eighths, the frame
// now numbered `frame` (its parity tells the even frames of drag).
inline void coast(int x, int y, int vx, int vy, int frame, ShipPath *p)
{
    p->moving = false;
    p->speed = 0;
    p->frame = frame;
    p->xs[0] = x;
    p->ys[0] = y;
    p->vxs[0] = vx >> 8;
    p->vys[0] = vy >> 8;
    if (vx >= 0 && vx < 256 && vy >= 0 && vy < 256)
        return;   // no high byte, and drag keeps it so: at rest from now on
    // Some high byte is not 0 (a negative velocity's is -1), at least in frame 0.
    p->moving = true;
    bool drag = (frame + 1) % 2 == 0;
    for (int m = 1; m <= ACE_PATH_FRAMES; ++m, drag = !drag) {
        course_detail::coastFrame(p, m, drag, &vx, &vy);
        if (m == 1) {
            p->vx1 = vx;
            p->vy1 = vy;
        }
    }
    p->vxLast = vx;
    p->vyLast = vy;
    course_detail::straying(p);
}

// The course of the ship in frame `frame`, from p, the course of the frame before: when
// the ship is where and as fast as that course had it one frame on, its frames move up by
// one and one more is coasted at the end; otherwise (a thrust, a frame missed, a ship
// seen afresh) it is coasted anew.  The same course as coast() gives, at a fraction of
// the cost while the ship drifts.
inline void followCourse(int x, int y, int vx, int vy, int frame, ShipPath *p)
{
    const bool atRest = vx >= 0 && vx < 256 && vy >= 0 && vy < 256;
    if (atRest || !p->moving || ((p->frame + 1) & 255) != (frame & 255) || x != p->xs[1] || y != p->ys[1] ||
        vx != p->vx1 || vy != p->vy1) {
        coast(x, y, vx, vy, frame, p);
        return;
    }
    constexpr int N = ACE_PATH_FRAMES;
    // While the high bytes of frames 0 and 1 are the same, the line from the new frame 0
    // is the old one moved up a frame, and so is every errAt.
    const bool sameLine = p->vxs[0] == p->vxs[1] && p->vys[0] == p->vys[1];
    std::copy(p->xs + 1, p->xs + N + 1, p->xs);
    std::copy(p->ys + 1, p->ys + N + 1, p->ys);
    std::copy(p->vxs + 1, p->vxs + N + 1, p->vxs);
    std::copy(p->vys + 1, p->vys + N + 1, p->vys);
    p->frame = frame;
    // The new frame 1 was the old frame 2: its velocity from the old course's next frame.
    int wx = vx, wy = vy;
    if ((frame + 1) % 2 == 0) {
        wx = game::dragged(wx);
        wy = game::dragged(wy);
    }
    p->vx1 = wx;
    p->vy1 = wy;
    course_detail::coastFrame(p, N, (frame + N) % 2 == 0, &p->vxLast, &p->vyLast);
    if (!sameLine) {
        course_detail::straying(p);
        return;
    }
    std::copy(p->errAt + 2, p->errAt + N + 1, p->errAt + 1);
    p->strayXLast += p->vxs[0] - p->vxs[N];
    p->strayYLast += p->vys[0] - p->vys[N];
    p->errAt[N] = std::max(std::abs(p->strayXLast), std::abs(p->strayYLast));
}

// What a shot fired in direction d by a ship at (x, y) moving (vx, vy) eighths a frame
// (high bytes) does: its first drawn place and its velocity, the ship's added and clamped.
inline void shotStartMoving(int x, int y, int d, int shipVx, int shipVy, int *sx, int *sy, int *vx, int *vy)
{
    *vx = std::clamp(shipVx + SHOTS.vx[d], -game::SHOT_MAX_SPEED, game::SHOT_MAX_SPEED);
    *vy = std::clamp(shipVy + SHOTS.vy[d], -game::SHOT_MAX_SPEED, game::SHOT_MAX_SPEED);
    *sx = wrapNear(x + SHOTS.dx[d] - SHOTS.vx[d] + *vx, game::WORLD_W);
    *sy = wrapNear(y + SHOTS.dy[d] - SHOTS.vy[d] + *vy, game::WORLD_H);
}

// How many frames on from now two objects can meet at the earliest, by their places now
// (wrapped, eighths): their distance along either axis, round the world, must come down to
// `reach` (the most the rest of the frames may allow), and it shrinks by at most `close2`
// halves of an eighth a frame, and by 2 eighths more for the rounding of both places.
// At least 1: the caller has tested the frame it is at.
inline int framesApart(int ax, int ay, int bx, int by, int reach, int close2)
{
    int dx = std::abs(ax - bx), dy = std::abs(ay - by);
    dx = std::min(dx, game::WORLD_W - dx);
    dy = std::min(dy, game::WORLD_H - dy);
    int d = std::max(dx, dy) - reach - 2;
    if (d <= 0)
        return 1;
    if (close2 <= 0)
        return ACE_PATH_FRAMES;
    return std::max(1, (2 * d + close2 - 1) / close2);
}

// The set of directions turned by `steps` (left for more than 0): d becomes d + steps.
inline std::bitset<256> rotated(const std::bitset<256> &b, int steps)
{
    steps &= 255;
    return steps == 0 ? b : (b << steps) | (b >> (256 - steps));
}

// The lowest member of a set that has one.
inline int firstSet(const std::bitset<256> &b)
{
    const std::bitset<256> word{~std::uint64_t{0}};
    for (int i = 0; i < 4; ++i)
        if (std::uint64_t w = ((b >> (64 * i)) & word).to_ullong(); w != 0)
            return 64 * i + std::countr_zero(w);
    return -1;
}

}  // namespace ace
