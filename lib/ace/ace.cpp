// ace.cpp -- the ace: following what the frames show, and deciding the keys
#include "ace/ace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace ace {

using game::MAX_SHIP_SHOTS, game::SAUCER_COURSE_FRAMES, game::SHIP_START_X, game::SHIP_START_Y,
      game::SHOT_MAX_SPEED, game::SMALL, game::TURN_STEP, game::WORLD_H, game::WORLD_W,
      game::collides, game::cosOf, game::shipFacing, game::sinOf;

namespace {

constexpr int SPEED_MIN = -31;
constexpr int SPEED_MAX = 31;
constexpr int ROCK_SPEED_MIN = 6;          // an asteroid's axis is never slower
constexpr int SAUCER_VX = 16;              // eighths per frame across
constexpr int SHOT_FRAMES_MAX = 72;
constexpr int SHOT_TIMER_TICKS = 18;       // a shot's timer, run down every fourth frame
constexpr int MAX_TURN_FRAMES = 43;        // half a turn
constexpr int THREAT_HORIZON = 90;         // frames looked ahead for what will hit the ship
constexpr double STEPS_PER_RADIAN = 128 / 3.14159265358979323846;
constexpr double VECTOR = 127;             // eighths of a direction vector

// Collision radii in quarter units (the rules' table).
constexpr int SHOT_VS_ROCK[3] = {132, 72, 42};
constexpr int SHIP_VS_ROCK[3] = {160, 100, 70};
constexpr int SHOT_VS_SAUCER[2] = {72, 42};   // large, small
constexpr int SAUCER_VS_SHIP[2] = {79, 61};
constexpr int SHOT_VS_SHIP = 42;

int wrap(int v, int size) { return ((v % size) + size) % size; }

// std::floor and std::ceil to a whole number without the library call.
int floorInt(double v)
{
    int t = static_cast<int>(v);
    return t > v ? t - 1 : t;
}

int ceilInt(double v)
{
    int t = static_cast<int>(v);
    return t < v ? t + 1 : t;
}

// std::lround without the library call: halves away from zero.
int roundHalfAway(double v)
{
    int r = static_cast<int>(v);
    double f = v - r;
    return f >= 0.5 ? r + 1 : f <= -0.5 ? r - 1 : r;
}

// wrap for a value within a world's size of the world: no division.
int wrapNear(int v, int size)
{
    if (v < 0)
        v += size;
    else if (v >= size)
        v -= size;
    return v < 0 || v >= size ? wrap(v, size) : v;
}

// The nearest copy of v to near, in a world of the given size.
int unwrapNear(int v, int near, int size)
{
    int d = wrap(v - near + size / 2, size) - size / 2;
    return near + d;
}

double unwrapNear(double v, double near, int size)
{
    double d = v - near;
    d -= size * std::floor(d / size + 0.5);
    return near + d;
}

// unwrapNear for whole and half eighths, where every step is exact: no division.
double halvesNear(double v, double near, int size)
{
    double d = v - near;
    while (d >= size / 2)
        d -= size;
    while (d < -size / 2)
        d += size;
    return near + d;
}

// A new axis: every velocity of the allowed range fits a sight at screen coordinate s.
void axisStart(AceAxis &a, int s, int vmin, int vmax, int minMagnitude)
{
    a.alive = 0;
    for (int v = vmin; v <= vmax; ++v) {
        if (std::abs(v) < minMagnitude)
            continue;
        int i = v - SPEED_MIN;
        a.alive |= std::uint64_t{1} << i;
        a.lo[i] = 8 * s;
        a.hi[i] = 8 * s + 7;
    }
}

// Moves every fitting interval on by dt frames and keeps what a sight at screen
// coordinate s allows.  False when nothing fits any more.
bool axisSee(AceAxis &a, int s, int dt, int size)
{
    std::uint64_t alive = 0;
    for (std::uint64_t bits = a.alive; bits != 0; bits &= bits - 1) {
        int i = std::countr_zero(bits);
        int v = i + SPEED_MIN;
        int lo = a.lo[i] + v * dt, hi = a.hi[i] + v * dt;
        int mid = (lo + hi) / 2;
        int olo = unwrapNear(8 * s, mid, size);
        int ohi = olo + 7;
        lo = std::max(lo, olo);
        hi = std::min(hi, ohi);
        if (lo > hi)
            continue;
        a.lo[i] = lo;
        a.hi[i] = hi;
        alive |= std::uint64_t{1} << i;
    }
    if (alive == 0)
        return false;
    a.alive = alive;
    return true;
}

// The best guess of an axis: the middle of all fitting positions and velocities.
void axisEstimate(const AceAxis &a, double *pos, double *vel, double *spread, double *vspread)
{
    int lo = 1 << 30, hi = -(1 << 30), vlo = 99, vhi = -99;
    for (std::uint64_t bits = a.alive; bits != 0; bits &= bits - 1) {
        int i = std::countr_zero(bits);
        int v = i + SPEED_MIN;
        lo = std::min(lo, a.lo[i]);
        hi = std::max(hi, a.hi[i]);
        vlo = std::min(vlo, v);
        vhi = std::max(vhi, v);
    }
    *pos = (lo + hi) / 2.0;
    *vel = (vlo + vhi) / 2.0;
    *spread = std::max(*spread, (hi - lo) / 2.0);
    *vspread = std::max(*vspread, (vhi - vlo) / 2.0);
}

void estimate(AceTrack &t)
{
    t.spread = 0;
    t.vspread = 0;
    axisEstimate(t.ax, &t.x, &t.vx, &t.spread, &t.vspread);
    axisEstimate(t.ay, &t.y, &t.vy, &t.spread, &t.vspread);
}

// A track copied with only the velocities that still fit: the rest of its axes is never read.
void copyAxis(const AceAxis &from, AceAxis *to)
{
    to->alive = from.alive;
    for (std::uint64_t bits = from.alive; bits != 0; bits &= bits - 1) {
        int i = std::countr_zero(bits);
        to->lo[i] = from.lo[i];
        to->hi[i] = from.hi[i];
    }
}

void copyTrack(const AceTrack &from, AceTrack *to)
{
    to->size = from.size;
    copyAxis(from.ax, &to->ax);
    copyAxis(from.ay, &to->ay);
    to->x = from.x;
    to->y = from.y;
    to->vx = from.vx;
    to->vy = from.vy;
    to->spread = from.spread;
    to->vspread = from.vspread;
    to->seen = from.seen;
    to->matched = from.matched;
}

// A screen y as the world's y in eighths (screen y 128 is world 0).
int worldY(int screenY) { return screenY - 128; }

// The rules' collision test, after a quick look that most pairs fail: the octagon lies
// within the square of half-side 2r + 1 eighths.
bool hits(int ax, int ay, int bx, int by, int r)
{
    int reach = 2 * r + 1;
    if (ax - bx > reach || bx - ax > reach || ay - by > reach || by - ay > reach)
        return false;
    return collides(ax, ay, bx, by, r);
}

int lifeOfShot(long long firedFrame)
{
    // The timer runs down on frames divisible by 4, after the frame it was fired in.
    int r = static_cast<int>(firedFrame & 3);
    return SHOT_TIMER_TICKS * 4 - r;
}

// What a shot fired in direction d does from a ship at rest: how far from the ship it is
// first drawn, and its velocity, eighths; one row for each of the 256 directions.
struct ShotTable {
    int dx[256], dy[256], vx[256], vy[256];
    ShotTable()
    {
        for (int d = 0; d < 256; ++d) {
            int cx = cosOf(d), cy = sinOf(d);
            vx[d] = std::clamp(cx / 2, -SHOT_MAX_SPEED, SHOT_MAX_SPEED);
            vy[d] = std::clamp(cy / 2, -SHOT_MAX_SPEED, SHOT_MAX_SPEED);
            dx[d] = cx / 2 + cx / 4 + vx[d];
            dy[d] = cy / 2 + cy / 4 + vy[d];
        }
    }
};
const ShotTable SHOTS;

// What a shot fired now from (x, y) at rest in direction d does: its first drawn place
// and its velocity, eighths.
void shotStart(int x, int y, int d, int *sx, int *sy, int *vx, int *vy)
{
    *vx = SHOTS.vx[d];
    *vy = SHOTS.vy[d];
    *sx = wrapNear(x + SHOTS.dx[d], WORLD_W);
    *sy = wrapNear(y + SHOTS.dy[d], WORLD_H);
}

// atan2 in direction steps (256 a turn) to within 0.1 of a step, for a quick look that
// leaves a step to spare.
double roughBearing(double dy, double dx)
{
    constexpr double QUARTER = 64;
    double ax = std::fabs(dx), ay = std::fabs(dy);
    if (ax == 0 && ay == 0)
        return 0;
    double z = std::min(ax, ay) / std::max(ax, ay);
    // atan z on [0, 1] within 0.0015 radians.
    double a = (0.78539816339744831 * z - z * (z - 1) * (0.2447 + 0.0663 * z)) * STEPS_PER_RADIAN;
    if (ay > ax)
        a = QUARTER - a;
    if (dx < 0)
        a = 2 * QUARTER - a;
    return dy < 0 ? -a : a;
}

// A target for the aim: where it is now and how it moves, and how sure that is.
struct Target {
    double x, y, vx, vy;
    double spread, vspread;
    int radius;          // a shot against it, quarter units
    double cost;         // what hitting it is worth: lower is better
    int threat;          // frames until it hits the ship, 0 for never
    bool saucer;
    int index;
};

constexpr int PATH_FRAMES = ACE_PATH_FRAMES;
static_assert(PATH_FRAMES >= MAX_TURN_FRAMES + SHOT_FRAMES_MAX + 1);

// How many frames on from now two objects can meet at the earliest, by their places now
// (wrapped, eighths): their distance along either axis, round the world, must come down to
// `reach` (the most the rest of the frames may allow), and it shrinks by at most `close2`
// halves of an eighth a frame, and by 2 eighths more for the rounding of both places.
// At least 1: the caller has tested the frame it is at.
int framesApart(int ax, int ay, int bx, int by, int reach, int close2)
{
    int dx = std::abs(ax - bx), dy = std::abs(ay - by);
    dx = std::min(dx, WORLD_W - dx);
    dy = std::min(dy, WORLD_H - dy);
    int d = std::max(dx, dy) - reach - 2;
    if (d <= 0)
        return 1;
    if (close2 <= 0)
        return PATH_FRAMES;
    return std::max(1, (2 * d + close2 - 1) / close2);
}

// The nose the frames draw for each direction.
struct NoseTable {
    int x[256], y[256];
    NoseTable()
    {
        for (int d = 0; d < 256; ++d)
            shipFacing(d, &x[d], &y[d]);
    }
};
const NoseTable NOSES;

// The set of directions turned by `steps` (left for more than 0): d becomes d + steps.
std::bitset<256> rotated(const std::bitset<256> &b, int steps)
{
    steps &= 255;
    return steps == 0 ? b : (b << steps) | (b >> (256 - steps));
}

// The lowest member of a set that has one.
int firstSet(const std::bitset<256> &b)
{
    const std::bitset<256> word{~std::uint64_t{0}};
    for (int i = 0; i < 4; ++i)
        if (std::uint64_t w = ((b >> (64 * i)) & word).to_ullong(); w != 0)
            return 64 * i + std::countr_zero(w);
    return -1;
}

} // namespace

// A target's course for the frames ahead, m frames from now: its place (eighths, wrapped),
// and the radius a shot must come within there, shrunk by how unsure the place is.  The
// estimates are whole or half eighths, so twice them are whole numbers and every place is
// exact: the rounded middle of the estimate moved on m frames.
struct AceCourse {
    int x2, y2;       // twice the place now, plus one (eighths, not wrapped)
    int vx2, vy2;     // twice the velocity
    int s2, vs2;      // twice how unsure the place and the velocity are
    int radius;       // a shot against it, quarter units
    int end;          // the first frame it is gone (the saucer off its edge), else PATH_FRAMES
    double speed;     // eighths per frame

    int x(int m) const { return wrapNear((x2 + vx2 * m) >> 1, WORLD_W); }
    int y(int m) const { return wrapNear((y2 + vy2 * m) >> 1, WORLD_H); }
    int unsure(int m) const { return (s2 + vs2 * m) / 4; }   // quarter units
    int r(int m) const { return std::max(radius - 4 - unsure(m), radius / 3); }
};

namespace {

AceCourse courseOf(const Target &g)
{
    AceCourse c{};
    c.x2 = static_cast<int>(2 * g.x) + 1;
    c.y2 = static_cast<int>(2 * g.y) + 1;
    c.vx2 = static_cast<int>(2 * g.vx);
    c.vy2 = static_cast<int>(2 * g.vy);
    c.s2 = static_cast<int>(2 * g.spread);
    c.vs2 = static_cast<int>(2 * g.vspread);
    c.radius = g.radius;
    c.speed = std::hypot(g.vx, g.vy);
    c.end = PATH_FRAMES;
    if (g.saucer) {
        // It leaves at the edge it flies to, and is gone from then on.
        for (int m = 0; m < PATH_FRAMES; ++m) {
            int x = (c.x2 + c.vx2 * m) >> 1;
            if (x < 0 || x >= WORLD_W || c.x2 - 1 + c.vx2 * m < 0) {
                c.end = m;
                break;
            }
        }
    }
    return c;
}

// The most the distance along either axis between a target and something moving at
// (vx2, vy2) halves of an eighth a frame can shrink in a frame, in halves of an eighth.
int closing(const AceCourse &c, double vx2, double vy2)
{
    return ceilInt(std::max(std::fabs(vx2 - c.vx2), std::fabs(vy2 - c.vy2)));
}

} // namespace

AcePlayer::AcePlayer()
{
    dirs_.set();
}

int AcePlayer::direction() const
{
    // The middle of the fitting directions, going round from a gap.
    if (dirs_.none())
        return 0;
    // The first d from 1 on, round to 0, that fits after one that does not.
    std::bitset<256> starts = dirs_ & ~rotated(dirs_, 1);
    int start = starts.test(0) ? 0 : -1;
    starts.reset(0);
    if (starts.any())
        start = firstSet(starts);
    start = std::max(start, 0);
    int n = 0;
    while (n < 256 && dirs_[(start + n) & 255])
        ++n;
    return (start + (n - 1) / 2) & 255;
}

int AcePlayer::play(const unsigned char *frame, int length)
{
    readScene(frame, length, &scene_);
    if (!scene_.valid) {
        ++counts_.badFrames;
        return keys_;
    }
    ++counts_.frames;
    int dt = 1;
    if (started_) {
        dt = (scene_.frameNumber - lastFrameNumber_) & 255;
        if (dt == 0)
            return keys_;   // the same frame again
        if (dt != 1)
            ++counts_.framesMissed;
    }
    started_ = true;
    lastFrameNumber_ = scene_.frameNumber;
    clock_ += dt;
    // The digits show the score modulo 100,000: a drop within a game is a wrap.
    if (scene_.playerText)
        scoreWraps_ = 0;
    else if (scene_.score + 50000 < lastScoreShown_)
        ++scoreWraps_;
    lastScoreShown_ = scene_.score;
    counts_.bestScore = std::max(counts_.bestScore, scoreWraps_ * 100000 + scene_.score);

    track(scene_, dt);
    keys_ = decide(scene_);
    if ((keys_ & KEY_FIRE) && scene_.ship)
        ++counts_.shotsFired;
    if ((keys_ & KEY_HYPERSPACE) && scene_.ship)
        ++counts_.hyperspace;
    return keys_;
}

void AcePlayer::track(const Scene &s, int dt)
{
    trackShip(s, dt);
    trackRocks(s, dt);
    trackSaucer(s, dt);
    trackShots(s, dt);
}

// The ship: its place to the eighth (it never thrusts, so it sits where it appeared, and a
// jump keeps the low bytes), and its direction as the set of steps that fit the drawn nose
// and every turn since.
void AcePlayer::trackShip(const Scene &s, int dt)
{
    if (!s.ship) {
        if (shipSeen_ || s.debris || s.playerText || s.gameOver)
            shipWasAway_ = true;
        shipSeen_ = false;
        return;
    }
    int sx = s.shipX, sy = worldY(s.shipY);
    if (shipWasAway_ && s.shipX == SHIP_START_X / 8 && sy == SHIP_START_Y / 8) {
        shipX_ = SHIP_START_X;
        shipY_ = SHIP_START_Y;
        shipExact_ = true;
    } else if (!(shipX_ / 8 == sx && shipY_ / 8 == sy && shipExact_)) {
        // After a jump the low bytes are the old ones: one place in the drawn square fits.
        shipExact_ = false;
        shipX_ = 8 * sx + 4;
        shipY_ = 8 * sy + 4;
        if (lowX_ >= 0 && lowY_ >= 0) {
            for (int x = 8 * sx; x < 8 * sx + 8; ++x)
                for (int y = 8 * sy; y < 8 * sy + 8; ++y)
                    if ((x & 0xFF) == lowX_ && (y & 0xFF) == lowY_) {
                        shipX_ = x;
                        shipY_ = y;
                        shipExact_ = true;
                    }
        }
    }
    lowX_ = shipX_ & 0xFF;
    lowY_ = shipY_ & 0xFF;

    std::bitset<256> fit;
    for (int d = 0; d < 256; ++d)
        if (NOSES.x[d] == s.noseX && NOSES.y[d] == s.noseY)
            fit[d] = true;
    if (shipSeen_ && dt == 1) {
        int turn = (keys_ & KEY_LEFT) ? TURN_STEP : (keys_ & KEY_RIGHT) ? -TURN_STEP : 0;
        dirs_ = rotated(dirs_, turn) & fit;
    } else {
        dirs_ &= fit;   // the direction is never reset: what fitted before still narrows it
    }
    if (dirs_.none())
        dirs_ = fit;
    if (dirs_.none())
        dirs_.set();
    shipSeen_ = true;
    shipWasAway_ = false;
}

void AcePlayer::trackRocks(const Scene &s, int dt)
{
    AceTrack *rocks = rockTracks_[rockSide_];
    for (int i = 0; i < rockCount_; ++i)
        rocks[i].matched = false;
    // Pairs of an old track and a new sight, nearest first.
    struct Pair {
        double d;
        int track, sight;
    };
    Pair pairs[SCENE_MAX_ROCKS * SCENE_MAX_ROCKS];
    int n = 0;
    for (int t = 0; t < rockCount_; ++t) {
        const AceTrack &r = rocks[t];
        double px = r.x + r.vx * dt, py = r.y + r.vy * dt;
        for (int k = 0; k < s.rockCount; ++k) {
            if (s.rocks[k].size != r.size)
                continue;
            double ox = 8 * s.rocks[k].x + 3.5, oy = 8 * worldY(s.rocks[k].y) + 3.5;
            double dx = std::fabs(halvesNear(ox, px, WORLD_W) - px);
            double dy = std::fabs(halvesNear(oy, py, WORLD_H) - py);
            double bound = 24 + r.spread + (r.vspread + 2) * dt;
            if (dx <= bound && dy <= bound)
                pairs[n++] = Pair{dx + dy, t, k};
        }
    }
    std::sort(pairs, pairs + n, [](const Pair &a, const Pair &b) { return a.d < b.d; });
    int trackOf[SCENE_MAX_ROCKS];
    std::fill(trackOf, trackOf + SCENE_MAX_ROCKS, -1);
    bool used[SCENE_MAX_ROCKS] = {};
    for (int i = 0; i < n; ++i) {
        if (used[pairs[i].track] || trackOf[pairs[i].sight] >= 0)
            continue;
        used[pairs[i].track] = true;
        trackOf[pairs[i].sight] = pairs[i].track;
    }
    AceTrack *next = rockTracks_[1 - rockSide_];
    for (int k = 0; k < s.rockCount; ++k) {
        AceTrack &t = next[k];
        const SceneRock &sight = s.rocks[k];
        int sy = worldY(sight.y);
        bool fresh = trackOf[k] < 0;
        if (!fresh) {
            copyTrack(rocks[trackOf[k]], &t);
            if (axisSee(t.ax, sight.x, dt, WORLD_W) && axisSee(t.ay, sy, dt, WORLD_H))
                t.seen += 1;
            else
                fresh = true;
        }
        if (fresh) {
            t.size = sight.size;
            t.seen = 1;
            axisStart(t.ax, sight.x, SPEED_MIN, SPEED_MAX, ROCK_SPEED_MIN);
            axisStart(t.ay, sy, SPEED_MIN, SPEED_MAX, ROCK_SPEED_MIN);
        }
        t.matched = true;
        estimate(t);
        if (t.seen == 1) {
            t.vx = 0;   // nothing known yet: assume nothing
            t.vy = 0;
            t.vspread = 16;
        }
    }
    rockCount_ = s.rockCount;
    rockSide_ = 1 - rockSide_;
}

// The saucer: across at 2 units a frame, level or 2 units up or down, a new course on the
// frame number's beat.
void AcePlayer::trackSaucer(const Scene &s, int dt)
{
    if (!s.saucer) {
        saucer_ = false;
        return;
    }
    AceTrack &t = saucerTrack_;
    int sy = worldY(s.saucerY);
    bool fresh = !saucer_ || t.size != (s.saucerSmall ? 1 : 0);
    if (!fresh) {
        // On the beat every vertical speed fits again, from wherever it was.
        bool beat = false;
        for (int f = 0; f < dt; ++f)
            if (((s.frameNumber - f) & 255) % SAUCER_COURSE_FRAMES == 0)
                beat = true;
        if (beat) {
            int lo = 1 << 30, hi = -(1 << 30);
            for (int i = 0; i < AceAxis::SPEEDS; ++i)
                if (t.ay.alive >> i & 1) {
                    lo = std::min(lo, t.ay.lo[i]);
                    hi = std::max(hi, t.ay.hi[i]);
                }
            t.ay.alive = 0;
            for (int v : {-SAUCER_VX, 0, SAUCER_VX}) {
                int i = v - SPEED_MIN;
                t.ay.alive |= std::uint64_t{1} << i;
                t.ay.lo[i] = lo;
                t.ay.hi[i] = hi;
            }
        }
        AceAxis ax = t.ax, ay = t.ay;
        if (axisSee(ax, s.saucerX, dt, 1 << 20) && axisSee(ay, sy, dt, WORLD_H)) {
            t.ax = ax;
            t.ay = ay;
            t.seen += 1;
        } else {
            fresh = true;
        }
    }
    if (fresh) {
        t.size = s.saucerSmall ? 1 : 0;
        t.seen = 1;
        axisStart(t.ax, s.saucerX, -SAUCER_VX, SAUCER_VX, SAUCER_VX);
        axisStart(t.ay, sy, -SAUCER_VX, SAUCER_VX, 0);
        // Only -16, 0 and 16 fit the vertical speed; it enters level.
        t.ay.alive &= (std::uint64_t{1} << (-SAUCER_VX - SPEED_MIN)) | (std::uint64_t{1} << (0 - SPEED_MIN)) |
                      (std::uint64_t{1} << (SAUCER_VX - SPEED_MIN));
        // It enters at the edge it flies away from.
        std::uint64_t right = std::uint64_t{1} << (SAUCER_VX - SPEED_MIN);
        std::uint64_t left = std::uint64_t{1} << (-SAUCER_VX - SPEED_MIN);
        if (s.saucerX < 64)
            t.ax.alive &= right;
        else if (s.saucerX > 1023 - 64)
            t.ax.alive &= left;
    }
    saucer_ = true;
    estimate(t);
}

// Shots: ours are known from the frame they leave; the saucer's from two sights.
void AcePlayer::trackShots(const Scene &s, int dt)
{
    bool sightUsed[SCENE_MAX_SHOTS] = {};
    AceShot next[SCENE_MAX_SHOTS];
    int n = 0;
    for (int i = 0; i < shotCount_; ++i) {
        AceShot sh = shots_[i];
        double px = sh.x + sh.vx * dt, py = sh.y + sh.vy * dt;
        int best = -1;
        double bestD = 0;
        for (int k = 0; k < s.shotCount; ++k) {
            if (sightUsed[k])
                continue;
            double ox = 8 * s.shots[k].x + 3.5, oy = 8 * worldY(s.shots[k].y) + 3.5;
            double dx = std::fabs(unwrapNear(ox, px, WORLD_W) - px);
            double dy = std::fabs(unwrapNear(oy, py, WORLD_H) - py);
            double bound = sh.velocityKnown ? 24 : 120 * dt;
            if (dx <= bound && dy <= bound && (best < 0 || dx + dy < bestD)) {
                best = k;
                bestD = dx + dy;
            }
        }
        if (best < 0)
            continue;
        sightUsed[best] = true;
        double ox = 8 * s.shots[best].x + 3.5, oy = 8 * worldY(s.shots[best].y) + 3.5;
        ox = unwrapNear(ox, px, WORLD_W);
        oy = unwrapNear(oy, py, WORLD_H);
        if (!sh.velocityKnown) {
            sh.vx = (ox - sh.x) / dt;
            sh.vy = (oy - sh.y) / dt;
            sh.velocityKnown = true;
            sh.x = ox;
            sh.y = oy;
        } else {
            // Keep the exact place while the drawing agrees with it.
            sh.x = px;
            sh.y = py;
            if (std::floor(px / 8) != std::floor(ox / 8) || std::floor(py / 8) != std::floor(oy / 8)) {
                sh.x = ox;
                sh.y = oy;
            }
        }
        sh.x = wrap(static_cast<int>(std::lround(sh.x)), WORLD_W) + (sh.x - std::lround(sh.x));
        sh.y = wrap(static_cast<int>(std::lround(sh.y)), WORLD_H) + (sh.y - std::lround(sh.y));
        next[n++] = sh;
    }
    // New shots: ours when FIRE went down with the ship in play and one appears where it
    // would, the saucer's otherwise.
    bool fired = (keys_ & KEY_FIRE) && s.ship && shipSeen_;
    for (int k = 0; k < s.shotCount && n < SCENE_MAX_SHOTS; ++k) {
        if (sightUsed[k])
            continue;
        AceShot sh{};
        sh.x = 8 * s.shots[k].x + 3.5;
        sh.y = 8 * worldY(s.shots[k].y) + 3.5;
        sh.born = clock_;
        sh.life = SHOT_FRAMES_MAX;
        if (fired && dt == 1) {
            // The direction it left with was the one before this frame's turn.
            int turn = (keys_ & KEY_LEFT) ? TURN_STEP : (keys_ & KEY_RIGHT) ? -TURN_STEP : 0;
            std::bitset<256> fit;
            int bx = 0, by = 0, bvx = 0, bvy = 0;
            for (int d = 0; d < 256; ++d) {
                if (!dirs_[(d + turn) & 255])
                    continue;
                int sx, sy, vx, vy;
                shotStart(shipX_, shipY_, d, &sx, &sy, &vx, &vy);
                if (sx / 8 == s.shots[k].x && sy / 8 == worldY(s.shots[k].y)) {
                    fit[(d + turn) & 255] = true;
                    bx = sx, by = sy, bvx = vx, bvy = vy;
                }
            }
            if (fit.any()) {
                sh.mine = true;
                sh.velocityKnown = true;
                sh.x = bx;
                sh.y = by;
                sh.vx = bvx;
                sh.vy = bvy;
                sh.life = lifeOfShot(clock_);
                if (shipExact_)
                    dirs_ = fit;
                fired = false;
            }
        }
        if (!sh.mine && saucer_) {
            // The saucer's: it left a quarter of a direction vector ahead of the saucer and
            // moved once; guess its velocity from that until a second sight tells.
            double dx = unwrapNear(sh.x, saucerTrack_.x, WORLD_W) - saucerTrack_.x;
            double dy = unwrapNear(sh.y, saucerTrack_.y, WORLD_H) - saucerTrack_.y;
            double len = std::hypot(dx, dy);
            if (len > 1) {
                sh.vx = dx / len * 63 + saucerTrack_.vx;
                sh.vy = dy / len * 63 + saucerTrack_.vy;
            }
        }
        next[n++] = sh;
    }
    shotCount_ = n;
    std::copy(next, next + n, shots_);
}

namespace {

constexpr double FAR_COPIES = WORLD_H;   // eighths: copies but the four nearest are no nearer

// How many frames after this one a copy of a target stays farther than a shot can be met:
// the farthest meeting grows by half a vector a frame, the copy comes nearer by the
// target's speed at the most, and by 2 eighths for the rounding of its places.
int framesBeyond(double dist, double most, double speed)
{
    double x = (dist - most - 2) / (VECTOR / 2 + speed);
    return x > 0 ? ceilInt(x - 1e-9) - 1 : 0;
}

// A copy of a target within a shot's reach that needs more turns than the frame leaves
// time for: how many frames after this one it still does.  In k frames its distance
// changes by the target's speed and 2 eighths of rounding at the most, its bearing by at
// most that much along a circle of the smallest distance, the window of turns around the
// bearing widens as the distance shrinks, and the time left for turning grows by a frame
// and by what the flight time shrinks.
struct TooFewTurns {
    double dist;       // eighths
    double bearing;    // steps between the ship's direction and the copy's bearing, at least
    double turnsLeft;  // the most turns that leave a flight time in reach, before rounding
    int reach;         // eighths, never more in later frames

    bool stillLate(double speed, int k) const
    {
        double moved = speed * k + 2;
        double nearest = dist - moved;
        if (nearest < 1)
            return false;
        double turned = moved / nearest * STEPS_PER_RADIAN;
        double aw = std::min(64.0, reach / nearest * STEPS_PER_RADIAN + 2);
        int fewestTurns = floorInt((bearing - turned - aw) / TURN_STEP);
        int turnsThen = floorInt(turnsLeft + k * (1 + 2 * speed / VECTOR) + 4 / VECTOR + 1e-5);
        return fewestTurns > turnsThen;
    }

    int frames(double speed) const
    {
        // A guess from the rates now, halved until it holds; every k below one that holds
        // holds too.
        double rate = 1 + 2 * speed / VECTOR + speed / std::max(dist, 1.0) * STEPS_PER_RADIAN / TURN_STEP;
        double gap = (bearing - std::min(64.0, reach / std::max(dist, 1.0) * STEPS_PER_RADIAN + 2)) / TURN_STEP -
                     turnsLeft;
        int k = std::max(1, static_cast<int>(gap / rate));
        while (k > 0 && !stillLate(speed, k))
            k /= 2;
        return k;
    }
};

// A copy of a target within a shot's reach that needs fewer turns than the frame forces
// (a shot fired later flies past it): how many frames after this one it still does.  The
// same bounds as above, with the turn over k frames bounded along a line through the
// nearest the copy can come in all of them, so that the test at the first and the last of
// them holds for every one between.
struct TooManyTurns {
    double dist;        // eighths
    double bearing;     // steps between the ship's direction and the copy's bearing, at most
    double turnsFirst;  // the fewest turns that leave a flight time in reach, before rounding
    double lastTurn;    // the fewest turns that leave a flight the shot's life: m - SHOT_FRAMES_MAX
    int reach;          // eighths

    bool stillPast(double speed, int kLast) const
    {
        double nearest = dist - speed * kLast - 2;
        if (nearest < 1)
            return false;
        double aw = std::min(64.0, reach / nearest * STEPS_PER_RADIAN + 2);
        auto mostTurns = [&](int k) { return (bearing + (speed * k + 2) / nearest * STEPS_PER_RADIAN + aw) / TURN_STEP; };
        auto fewestByReach = [&](int k) { return turnsFirst + k * (1 - 2 * speed / VECTOR) - 4 / VECTOR - 1e-5; };
        auto fewestByLife = [&](int k) { return lastTurn + k; };
        return (mostTurns(1) <= fewestByReach(1) - 1 && mostTurns(kLast) <= fewestByReach(kLast) - 1) ||
               (mostTurns(1) <= fewestByLife(1) - 1 && mostTurns(kLast) <= fewestByLife(kLast) - 1);
    }

    int frames(double speed) const
    {
        int k = ACE_PATH_FRAMES;
        while (k > 0 && !stillPast(speed, k))
            k /= 2;
        return k;
    }
};

} // namespace

// The earliest frame m in which a shot can meet a target on course c: turned |i|
// frames (left for i > 0), fired right after, flown j = m - |i| frames.  For each m only
// the turns and flight times near the bearing and the distance of the target's place then
// can meet it (a shot flies 0.75 + 0.5 j direction vectors from the ship); those are tested
// exactly, by the rules' collision test on the places the game will compute.  Frames in
// which no copy of the target can be met that way are left out: those in which it is
// beyond a shot's reach, and those in which it needs more turns than the time allows.
void AcePlayer::earliestMeeting(const AceCourse &c, int px, int py, int dir, bool fireNow, int *hit, int *turns,
                                int *turnSign) const
{
    for (int m = 1; m < ACE_PATH_FRAMES && m < *hit;) {
        if (m >= c.end)
            return;
        const int tx = c.x(m), ty = c.y(m), tr = c.r(m);
        int reach = 2 * tr + 2;   // eighths
        // Where a shot can be by frame m at the most, and the copies of the target's place
        // across the edges that lie within it.
        double most = VECTOR * (0.75 + 0.5 * std::min(m, SHOT_FRAMES_MAX)) + reach;
        double most2 = most * most;
        int nx = wrapNear(tx - px + WORLD_W / 2, WORLD_W) - WORLD_W / 2;
        int ny = wrapNear(ty - py + WORLD_H / 2, WORLD_H) - WORLD_H / 2;
        int xs[2] = {nx, nx < 0 ? nx + WORLD_W : nx - WORLD_W};
        int ys[2] = {ny, ny < 0 ? ny + WORLD_H : ny - WORLD_H};
        // The frames after this one that no copy can be met in.
        int quiet = framesBeyond(FAR_COPIES, most, c.speed);
        for (int ix = 0; ix < 2; ++ix)
            for (int iy = 0; iy < 2; ++iy) {
                double dx = xs[ix], dy = ys[iy];
                double d2 = dx * dx + dy * dy;
                if (d2 > most2) {
                    if (quiet > 0)
                        quiet = std::min(quiet, framesBeyond(std::sqrt(d2), most, c.speed));
                    continue;
                }
                double dist = std::sqrt(d2);
                double jr = 2 * dist / VECTOR - 1.5;
                double jw = reach / (VECTOR / 2) + 1.5;
                const int quietBefore = quiet;
                quiet = 0;   // unless shown below
                if (m - jr - jw > MAX_TURN_FRAMES)
                    continue;   // even the longest turn leaves the shot too long a flight
                double aw = std::min(64.0, reach / std::max(dist, 1.0) * STEPS_PER_RADIAN + 2);
                // The turns that leave a flight time in reach, and a quick look whether
                // the turns towards the bearing are among them.
                int kMin = std::max({fireNow ? 0 : 1, ceilInt(m - jr - jw - 1e-6),
                                     m - SHOT_FRAMES_MAX});
                int kMax = std::min({MAX_TURN_FRAMES, floorInt(m - jr + jw + 1e-6), m - 1});
                if (kMin > kMax)
                    continue;
                double rough = roughBearing(dy, dx) - dir;
                rough -= 256 * floorInt((rough + 128) / 256);
                if (std::fabs(rough) < 126) {
                    int lo = std::max(-MAX_TURN_FRAMES, floorInt((rough - aw - 1) / TURN_STEP));
                    int hi = std::min(MAX_TURN_FRAMES, ceilInt((rough + aw + 1) / TURN_STEP));
                    int fewestTurns = lo > 0 ? lo : hi < 0 ? -hi : 0;
                    int mostTurns = std::max(std::abs(lo), std::abs(hi));
                    if (mostTurns < kMin) {
                        if (quietBefore > 0)
                            quiet = std::min(quietBefore, TooManyTurns{dist, std::fabs(rough) + 0.1, m - jr - jw,
                                                                       static_cast<double>(m - SHOT_FRAMES_MAX), reach}
                                                              .frames(c.speed));
                        continue;
                    }
                    if (fewestTurns > kMax) {
                        if (quietBefore > 0)
                            quiet = std::min(quietBefore,
                                             TooFewTurns{dist, std::fabs(rough) - 0.1, m - jr + jw, reach}.frames(c.speed));
                        continue;
                    }
                }
                double bearing = std::atan2(dy, dx) * STEPS_PER_RADIAN;
                double diff = bearing - dir;
                diff -= 256 * floorInt((diff + 128) / 256);
                int iLo = std::max(-MAX_TURN_FRAMES, floorInt((diff - aw) / TURN_STEP));
                int iHi = std::min(MAX_TURN_FRAMES, ceilInt((diff + aw) / TURN_STEP));
                for (int i = iLo; i <= iHi; ++i) {
                    int k = std::abs(i);
                    if (k == 0 && !fireNow)
                        continue;
                    int j = m - k;
                    if (j < 1 || j > lifeOfShot(clock_ + k + 1) || std::fabs(j - jr) > jw)
                        continue;
                    int sx, sy, vx, vy;
                    shotStart(px, py, (dir + i * TURN_STEP) & 255, &sx, &sy, &vx, &vy);
                    sx = wrapNear(sx + (j - 1) * vx, WORLD_W);
                    sy = wrapNear(sy + (j - 1) * vy, WORLD_H);
                    if (hits(sx, sy, tx, ty, tr)) {
                        *hit = m;
                        *turns = k;
                        *turnSign = i > 0 ? 1 : i < 0 ? -1 : 0;
                        return;
                    }
                }
            }
        m += 1 + quiet;
    }
}

int AcePlayer::decide(const Scene &s)
{
    if (!s.ship)
        return 0;
    const int px = shipX_, py = shipY_;
    const int dir = direction();
    const bool fireReady = !(keys_ & KEY_FIRE);
    int mineInFlight = 0;
    for (int i = 0; i < shotCount_; ++i)
        if (shots_[i].mine)
            ++mineInFlight;

    // Everything that can be hit, its course, and when it would hit the ship.  Frames in
    // which it cannot come near are left out.
    Target targets[SCENE_MAX_ROCKS + 1];
    AceCourse courses[SCENE_MAX_ROCKS + 1];
    int nt = 0;
    const AceTrack *rocks = rockTracks_[rockSide_];
    for (int i = 0; i < rockCount_; ++i) {
        const AceTrack &r = rocks[i];
        Target t{r.x, r.y, r.vx, r.vy, r.spread, r.vspread, SHOT_VS_ROCK[r.size], 0, 0, false, i};
        const AceCourse &c = courses[nt] = courseOf(t);
        const int close = closing(c, 0, 0);
        const int reach = 2 * (SHIP_VS_ROCK[r.size] + 8 + c.unsure(THREAT_HORIZON)) + 1;
        for (int m = 1; m <= THREAT_HORIZON;) {
            int tx = c.x(m), ty = c.y(m);
            if (hits(px, py, tx, ty, SHIP_VS_ROCK[r.size] + 8 + c.unsure(m))) {
                t.threat = m;
                break;
            }
            m += framesApart(px, py, tx, ty, reach, close);
        }
        targets[nt++] = t;
    }
    if (saucer_) {
        const AceTrack &u = saucerTrack_;
        Target t{u.x, u.y, u.vx, u.vy, u.spread, u.vspread, SHOT_VS_SAUCER[u.size], 0, 0, true, -1};
        const AceCourse &c = courses[nt] = courseOf(t);
        const int close = closing(c, 0, 0);
        const int reach = 2 * (SAUCER_VS_SHIP[u.size] + 16 + c.vs2 * THREAT_HORIZON / 4) + 1;
        for (int m = 1; m <= THREAT_HORIZON && m < c.end;) {
            int tx = c.x(m), ty = c.y(m);
            if (hits(px, py, tx, ty, SAUCER_VS_SHIP[u.size] + 16 + c.vs2 * m / 4)) {
                t.threat = m;
                break;
            }
            m += framesApart(px, py, tx, ty, reach, close);
        }
        targets[nt++] = t;
    }

    // Our shots in flight: which target each will take, and when (the first meeting; at
    // the same frame the target listed first).
    int claimedAt[SCENE_MAX_ROCKS + 1];
    std::fill(claimedAt, claimedAt + nt, 0);
    for (int i = 0; i < shotCount_; ++i) {
        const AceShot &sh = shots_[i];
        if (!sh.mine)
            continue;
        int left = std::min(sh.life - static_cast<int>(clock_ - sh.born), PATH_FRAMES - 1);
        int first = left + 1, hit = -1;
        for (int t = 0; t < nt; ++t) {
            if (claimedAt[t] != 0)
                continue;
            const AceCourse &c = courses[t];
            const int radius = targets[t].radius - 6;
            const int close = closing(c, 2 * sh.vx, 2 * sh.vy);
            for (int m = 1; m < first && m < c.end;) {
                int sx = wrapNear(roundHalfAway(sh.x + sh.vx * m), WORLD_W);
                int sy = wrapNear(roundHalfAway(sh.y + sh.vy * m), WORLD_H);
                int tx = c.x(m), ty = c.y(m);
                if (hits(sx, sy, tx, ty, radius)) {
                    first = m;
                    hit = t;
                    break;
                }
                m += framesApart(sx, sy, tx, ty, 2 * radius + 1, close);
            }
        }
        if (hit >= 0)
            claimedAt[hit] = first;
    }

    // The danger that only a jump escapes: something hits the ship next frame and no
    // shot of ours takes it first; the saucer's shots.
    bool jump = false;
    for (int t = 0; t < nt; ++t)
        if (targets[t].threat == 1 && !(claimedAt[t] > 0 && claimedAt[t] <= 1))
            jump = true;
    for (int i = 0; i < shotCount_ && !jump; ++i) {
        const AceShot &sh = shots_[i];
        if (sh.mine || !sh.velocityKnown)
            continue;
        int sx = wrap(static_cast<int>(std::lround(sh.x + sh.vx)), WORLD_W);
        int sy = wrap(static_cast<int>(std::lround(sh.y + sh.vy)), WORLD_H);
        if (hits(px, py, sx, sy, SHOT_VS_SHIP + 8))
            jump = true;
    }
    if (jump)
        return KEY_HYPERSPACE;

    // Worth: the saucer first, then what threatens the ship, then the rest, small ones
    // (which leave nothing behind) a little before the others.
    for (int t = 0; t < nt; ++t) {
        Target &g = targets[t];
        if (claimedAt[t] > 0 && (g.threat == 0 || claimedAt[t] <= g.threat))
            g.cost = -1;   // taken care of
        else if (g.saucer)
            g.cost = saucerTrack_.size ? -600 : -400;
        else if (g.threat > 0)
            g.cost = -300 + 3 * g.threat;
        else
            g.cost = rocks[g.index].size == SMALL ? -10 : 0;
    }

    // For every target the earliest meeting of a shot and it: turn k frames (left or
    // right), fire, fly j frames.
    // The targets by worth, nearest first among equals: a target is searched only for
    // meetings that could still beat the best one found before it.
    int bestTarget = -1, bestK = 0, bestTurn = 0;
    double bestCost = 1e18;
    int order[SCENE_MAX_ROCKS + 1];
    double near[SCENE_MAX_ROCKS + 1];
    for (int t = 0; t < nt; ++t) {
        order[t] = t;
        double dx = unwrapNear(targets[t].x, static_cast<double>(px), WORLD_W) - px;
        double dy = unwrapNear(targets[t].y, static_cast<double>(py), WORLD_H) - py;
        near[t] = dx * dx + dy * dy;
    }
    std::sort(order, order + nt, [&](int a, int b) {
        return targets[a].cost != targets[b].cost ? targets[a].cost < targets[b].cost : near[a] < near[b];
    });
    for (int o = 0; o < nt; ++o) {
        int t = order[o];
        const Target &g = targets[t];
        if (g.cost == -1)
            continue;
        int hitBest = SHOT_FRAMES_MAX + MAX_TURN_FRAMES + 1;
        if (bestTarget >= 0)
            hitBest = std::min(hitBest, static_cast<int>(std::ceil(bestCost - g.cost)));
        int kBest = -1, turnBest = 0;
        earliestMeeting(courses[t], px, py, dir, fireReady && mineInFlight < MAX_SHIP_SHOTS, &hitBest, &kBest,
                        &turnBest);
        if (kBest < 0)
            continue;
        if (g.threat > 0 && hitBest > g.threat && !g.saucer)
            continue;   // too late to save the ship this way
        double cost = g.cost + hitBest;
        if (cost < bestCost) {
            bestCost = cost;
            bestTarget = t;
            bestK = kBest;
            bestTurn = turnBest;
        }
    }

    // Whether a shot fired now, in the present direction, meets any target on the way.
    bool fireNowHits = false;
    if (bestTarget >= 0 && bestK > 0 && fireReady && mineInFlight < MAX_SHIP_SHOTS - 1) {
        int sx0, sy0, vx, vy;
        shotStart(px, py, dir, &sx0, &sy0, &vx, &vy);
        int life = lifeOfShot(clock_ + 1);
        for (int t = 0; t < nt && !fireNowHits; ++t) {
            if (targets[t].cost == -1)
                continue;
            const AceCourse &c = courses[t];
            const int close = closing(c, 2 * vx, 2 * vy);
            for (int j = 1; j <= life && j < c.end;) {
                int sx = wrapNear(sx0 + (j - 1) * vx, WORLD_W), sy = wrapNear(sy0 + (j - 1) * vy, WORLD_H);
                int tx = c.x(j), ty = c.y(j), tr = c.r(j);
                if (hits(sx, sy, tx, ty, tr)) {
                    fireNowHits = true;
                    break;
                }
                j += framesApart(sx, sy, tx, ty, 2 * tr + 1, close);
            }
        }
    }

    int keys = 0;
    if (bestTarget >= 0) {
        if (bestK == 0) {
            keys |= KEY_FIRE;
        } else {
            keys |= bestTurn > 0 ? KEY_LEFT : KEY_RIGHT;
            // A shot on the way costs nothing while another stays free for the main aim.
            if (fireNowHits)
                keys |= KEY_FIRE;
        }
    } else {
        // Nothing to shoot: face along x, where saucers come in.
        int toZero = dir <= 128 ? -dir : 256 - dir;
        int toHalf = 128 - dir;
        int turn = std::abs(toZero) < std::abs(toHalf) ? toZero : toHalf;
        if (turn >= TURN_STEP)
            keys |= KEY_LEFT;
        else if (turn <= -TURN_STEP)
            keys |= KEY_RIGHT;
    }
    return keys;
}

}  // namespace ace
