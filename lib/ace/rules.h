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
#include <initializer_list>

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
//
// The frames lie in arrays twice the course's length, frame m from now at index at + m:
// as the ship coasts on, followCourse() moves the window up by one and adds a frame at its
// end, and only once in ACE_PATH_FRAMES + 1 frames moves the window back to the front.
class ShipPath {
public:
    bool moving = false;   // the high bytes are not all 0 in the frames ahead
    double speed = 0;      // eighths per frame now: the most it moves in any frame ahead

    int x(int m) const { return xs_[at_ + (moving ? m : 0)]; }
    int y(int m) const { return ys_[at_ + (moving ? m : 0)]; }
    int vx(int m) const { return vxs_[at_ + (moving ? m : 0)]; }
    int vy(int m) const { return vys_[at_ + (moving ? m : 0)]; }
    // The most, either axis, by which a shot fired k frames from now, m - k frames into its
    // flight, is off the place it would have if the ship had been at rest where it will be
    // in frame m (the drag in between): a shot of a moving ship is a resting ship's shot,
    // seen from the ship, to within errAt(m) eighths.  It grows with m; kept only of a
    // moving ship.
    int errAt(int m) const { return errs_[at_ + m]; }

    // A course of the caller's own (a plan's, frame by frame): frame m at (x, y).
    void setPlace(int m, int x, int y)
    {
        xs_[at_ + m] = x;
        ys_[at_ + m] = y;
    }

    // The whole velocity (1/256 eighths) one frame from now.
    int vx1() const { return vx1_; }
    int vy1() const { return vy1_; }

private:
    friend void coast(int x, int y, int vx, int vy, int frame, ShipPath *p);
    friend void followCourse(int x, int y, int vx, int vy, int frame, ShipPath *p);

    static constexpr int SPAN = 2 * (ACE_PATH_FRAMES + 1);

    // One frame of coasting from frame m - 1 to frame m: drag on even frames, then the
    // move by the high bytes.  Reads and writes the velocity (1/256 eighths).
    void coastFrame(int m, bool drag, int *vx, int *vy)
    {
        if (drag) {
            *vx = game::dragged(*vx);
            *vy = game::dragged(*vy);
        }
        const int hx = *vx >> 8, hy = *vy >> 8, i = at_ + m;
        xs_[i] = wrapNear(xs_[i - 1] + hx, game::WORLD_W);
        ys_[i] = wrapNear(ys_[i - 1] + hy, game::WORLD_H);
        vxs_[i] = hx;
        vys_[i] = hy;
    }

    // errAt from the high bytes: the straight line from frame 0 at its velocity against
    // the course itself; drag only ever brings a high byte nearer 0 (never past it), so the
    // line from frame 0 strays the farthest, and more with every frame.
    void stray()
    {
        const int hx0 = vxs_[at_], hy0 = vys_[at_];
        int ex = 0, ey = 0;
        errs_[at_] = 0;
        for (int i = at_ + 1; i <= at_ + ACE_PATH_FRAMES; ++i) {
            ex += hx0 - vxs_[i];
            ey += hy0 - vys_[i];
            errs_[i] = std::max(std::abs(ex), std::abs(ey));
        }
        strayXLast_ = ex;
        strayYLast_ = ey;
        speed = std::hypot(hx0, hy0);
    }

    int xs_[SPAN], ys_[SPAN];
    int vxs_[SPAN], vys_[SPAN];   // high bytes, eighths per frame
    int errs_[SPAN];
    int at_ = 0;                  // the index of frame 0
    // What following the course to the next frame needs: the number of frame 0, the whole
    // velocity (1/256 eighths) in frame 1 and in the last frame, and how far the course has
    // strayed from the straight line along each axis in the last frame.
    int frame_ = -1;
    int vx1_ = 0, vy1_ = 0, vxLast_ = 0, vyLast_ = 0;
    int strayXLast_ = 0, strayYLast_ = 0;
};

// The course of a ship at (x, y) eighths with velocity (vx, vy) in 1/256 eighths, the frame
// now numbered `frame` (its parity tells the even frames of drag).
inline void coast(int x, int y, int vx, int vy, int frame, ShipPath *p)
{
    p->moving = false;
    p->speed = 0;
    p->frame_ = frame;
    p->at_ = 0;
    p->xs_[0] = x;
    p->ys_[0] = y;
    p->vxs_[0] = vx >> 8;
    p->vys_[0] = vy >> 8;
    if (vx >= 0 && vx < 256 && vy >= 0 && vy < 256)
        return;   // no high byte, and drag keeps it so: at rest from now on
    // Some high byte is not 0 (a negative velocity's is -1), at least in frame 0.
    p->moving = true;
    bool drag = (frame + 1) % 2 == 0;
    for (int m = 1; m <= ACE_PATH_FRAMES; ++m, drag = !drag) {
        p->coastFrame(m, drag, &vx, &vy);
        if (m == 1) {
            p->vx1_ = vx;
            p->vy1_ = vy;
        }
    }
    p->vxLast_ = vx;
    p->vyLast_ = vy;
    p->stray();
}

// The course of the ship in frame `frame`, from p, the course of the frame before: when
// the ship is where and as fast as that course had it one frame on, its window moves up by
// one frame and one more is coasted at the end; otherwise (a thrust, a frame missed, a ship
// seen afresh) it is coasted anew.  The same course as coast() gives, at a fraction of
// the cost while the ship drifts.
inline void followCourse(int x, int y, int vx, int vy, int frame, ShipPath *p)
{
    const bool atRest = vx >= 0 && vx < 256 && vy >= 0 && vy < 256;
    if (atRest || !p->moving || ((p->frame_ + 1) & 255) != (frame & 255) || x != p->x(1) || y != p->y(1) ||
        vx != p->vx1_ || vy != p->vy1_) {
        coast(x, y, vx, vy, frame, p);
        return;
    }
    constexpr int N = ACE_PATH_FRAMES;
    if (p->at_ + N + 1 == ShipPath::SPAN) {   // the window at the arrays' end: back to the front
        const int from = p->at_;
        for (int *a : {p->xs_, p->ys_, p->vxs_, p->vys_, p->errs_})
            std::copy(a + from, a + from + N + 1, a);
        p->at_ = 0;
    }
    // While the high bytes of frames 0 and 1 are the same, the line from the new frame 0
    // is the old one moved up a frame, and so is every errAt.
    const bool sameLine = p->vx(0) == p->vx(1) && p->vy(0) == p->vy(1);
    ++p->at_;
    p->frame_ = frame;
    // The new frame 1 was the old frame 2: its velocity from the old course's next frame.
    int wx = vx, wy = vy;
    if ((frame + 1) % 2 == 0) {
        wx = game::dragged(wx);
        wy = game::dragged(wy);
    }
    p->vx1_ = wx;
    p->vy1_ = wy;
    p->coastFrame(N, (frame + N) % 2 == 0, &p->vxLast_, &p->vyLast_);
    if (!sameLine) {
        p->stray();
        return;
    }
    p->errs_[p->at_] = 0;
    p->strayXLast_ += p->vx(0) - p->vx(N);
    p->strayYLast_ += p->vy(0) - p->vy(N);
    p->errs_[p->at_ + N] = std::max(std::abs(p->strayXLast_), std::abs(p->strayYLast_));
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

// How many frames on from now, at the most, before two objects that move in straight lines
// come within `reach` of each other along one axis, round the world: `d` is the first's
// place less the second's now and `v` its velocity less the second's (eighths, a frame).
// The frame this many on is never past the first in which they are within reach (0 when
// they are now; ACE_PATH_FRAMES or more when they never are, or not for that long): a step
// the walks of the choice of action may take without passing a meeting.  Unlike
// framesApart() it knows which way each axis moves, so one that moves apart is known to
// stay apart until it comes round the world.
inline int framesToWithin(double d, double v, double reach, int size)
{
    const double u = d - size * floorInt(d / size + 0.5);   // the nearest copy: -size/2 .. size/2
    if (std::fabs(u) <= reach)
        return 0;
    if (v == 0)
        return ACE_PATH_FRAMES;
    // The way to the near edge of the window, along the motion (past the world's edge where
    // the motion leads away from it).
    const double way = v > 0 ? (u < 0 ? -reach - u : size - reach - u) : (u > 0 ? u - reach : u + size - reach);
    return floorInt(std::min(way / std::fabs(v), static_cast<double>(ACE_PATH_FRAMES)));
}

// The set of directions turned by `steps` (left for more than 0): d becomes d + steps.
inline std::bitset<256> rotated(const std::bitset<256> &b, int steps)
{
    steps &= 255;
    return steps == 0 ? b : (b << steps) | (b >> (256 - steps));
}

// The lowest member of a set that has one (-1 for none).
inline int firstSet(const std::bitset<256> &b)
{
#if defined(__GLIBCXX__)
    // libstdc++ looks at its words directly.
    const std::size_t first = b._Find_first();
    return first < b.size() ? static_cast<int>(first) : -1;
#else
    const std::bitset<256> word{~std::uint64_t{0}};
    for (int i = 0; i < 4; ++i)
        if (std::uint64_t w = ((b >> (64 * i)) & word).to_ullong(); w != 0)
            return 64 * i + std::countr_zero(w);
    return -1;
#endif
}

}  // namespace ace
