// track.cpp -- following objects from frame to frame: the asteroids, the saucer, the shots, the ship
#include "ace/track.h"

#include "ace/rules.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace ace {

using game::SAUCER_COURSE_FRAMES, game::SHIP_START_X, game::SHIP_START_Y, game::TURN_STEP, game::WORLD_H,
      game::WORLD_W, game::shipFacing;

namespace {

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


// The directions whose drawn nose is at (x, y), quarter units from the ship's centre:
// a few dozen noses, each the nose of a few directions, found by a look into a square.
struct NoseTable {
    static constexpr int REACH = 64;   // no nose lies farther out along either axis
    static constexpr int SIDE = 2 * REACH + 1;
    std::vector<std::bitset<256>> fits{1};   // fits[0]: no direction
    std::vector<std::uint16_t> at = std::vector<std::uint16_t>(SIDE * SIDE, 0);   // into fits

    NoseTable()
    {
        for (int d = 0; d < 256; ++d) {
            int x, y;
            shipFacing(d, &x, &y);
            if (x < -REACH || x > REACH || y < -REACH || y > REACH)
                throw std::logic_error("a ship's nose beyond the nose table's reach");
            std::uint16_t &i = at[(x + REACH) * SIDE + y + REACH];
            if (i == 0) {
                i = static_cast<std::uint16_t>(fits.size());
                fits.emplace_back();
            }
            fits[i][d] = true;
        }
    }

    const std::bitset<256> &directions(int x, int y) const
    {
        if (x < -REACH || x > REACH || y < -REACH || y > REACH)
            return fits[0];
        return fits[at[(x + REACH) * SIDE + y + REACH]];
    }
};
const NoseTable NOSES;

// Where a ship at (x, y) eighths moving (vx, vy) 1/256 eighths a frame, the frame now
// numbered `frame`, comes to rest if it coasts: drag on even frames, motion by the high
// bytes (not wrapped).
void coastsTo(int x, int y, int vx, int vy, int frame, int *rx, int *ry)
{
    for (int m = 1; m <= 1024 && ((vx >> 8) != 0 || (vy >> 8) != 0); ++m) {
        if ((frame + m) % 2 == 0) {
            vx = game::dragged(vx);
            vy = game::dragged(vy);
        }
        x += vx >> 8;
        y += vy >> 8;
    }
    *rx = x;
    *ry = y;
}

// The ship: its place to the eighth (at rest it sits where it appeared; thrust and drag
// move it by the rules, its velocity kept to the 1/256; a jump keeps the low bytes), the
// place it comes to rest if it coasts, and its direction as the set of steps that fit the
// drawn nose and every turn since.  Called first by followObjects(); reads the scene's ship, debris and
// texts and `keys` (the turn that drove this frame); writes the ship's fields of *tr.
void trackShip(AceTracks &tr, const Scene &s, int dt, int keys)
{
    if (!s.ship) {
        if (tr.shipSeen || s.debris || s.playerText || s.gameOver)
            tr.shipWasAway = true;
        tr.shipSeen = false;
        return;
    }
    const std::bitset<256> &fit = NOSES.directions(s.noseX, s.noseY);
    if (tr.shipSeen && dt == 1) {
        int turn = (keys & KEY_LEFT) ? TURN_STEP : (keys & KEY_RIGHT) ? -TURN_STEP : 0;
        tr.dirs = rotated(tr.dirs, turn) & fit;
    } else {
        tr.dirs &= fit;   // the direction is never reset: what fitted before still narrows it
    }
    if (tr.dirs.none())
        tr.dirs = fit;
    if (tr.dirs.none())
        tr.dirs.set();
    // Where a shot fired in this frame left from: the place and velocity before the move.
    tr.lastX = tr.shipX;
    tr.lastY = tr.shipY;
    tr.lastVx = tr.shipVx >> 8;
    tr.lastVy = tr.shipVy >> 8;
    int sx = s.shipX, sy = worldY(s.shipY);
    const bool moving = !tr.shipWasAway && (tr.shipVx != 0 || tr.shipVy != 0 || (keys & KEY_THRUST));
    bool coasting = moving && !(keys & KEY_THRUST);
    if (tr.shipWasAway && s.shipX == SHIP_START_X / 8 && sy == SHIP_START_Y / 8) {
        tr.shipX = SHIP_START_X;
        tr.shipY = SHIP_START_Y;
        tr.shipVx = tr.shipVy = 0;
        tr.shipExact = true;
    } else if (moving) {
        // The thrust rules, frame by frame: turn, then on even frames thrust or drag, then
        // move by the high bytes.  The drawing checks the place to the screen unit.
        const int d = middleDirection(tr.dirs);
        int x = tr.shipX, y = tr.shipY;
        for (int i = 0; i < dt; ++i) {
            if ((s.frameNumber - dt + 1 + i) % 2 == 0)
                game::thrustOrDrag(d, (keys & KEY_THRUST) != 0, &tr.shipVx, &tr.shipVy);
            x = wrapNear(x + (tr.shipVx >> 8), WORLD_W);
            y = wrapNear(y + (tr.shipVy >> 8), WORLD_H);
        }
        tr.shipX = x;
        tr.shipY = y;
        if (x / 8 != sx || y / 8 != sy) {
            coasting = false;
            tr.shipExact = false;
            tr.shipX = 8 * sx + 4;
            tr.shipY = 8 * sy + 4;
        }
    } else {
        if (tr.shipWasAway)
            tr.shipVx = tr.shipVy = 0;   // a jump lands at rest
        if (!(tr.shipX / 8 == sx && tr.shipY / 8 == sy && tr.shipExact)) {
            // After a jump the low bytes are the old ones: one place in the drawn square fits.
            tr.shipExact = false;
            tr.shipX = 8 * sx + 4;
            tr.shipY = 8 * sy + 4;
            if (tr.lowX >= 0 && tr.lowY >= 0) {
                for (int x = 8 * sx; x < 8 * sx + 8; ++x)
                    for (int y = 8 * sy; y < 8 * sy + 8; ++y)
                        if ((x & 0xFF) == tr.lowX && (y & 0xFF) == tr.lowY) {
                            tr.shipX = x;
                            tr.shipY = y;
                            tr.shipExact = true;
                        }
            }
        }
    }
    tr.lowX = tr.shipX & 0xFF;
    tr.lowY = tr.shipY & 0xFF;

    if (tr.shipWasAway) {
        tr.lastX = tr.shipX;
        tr.lastY = tr.shipY;
        tr.lastVx = tr.lastVy = 0;
    }
    // Coasting on as foreseen leaves the place it comes to rest where it was.
    if (!coasting)
        coastsTo(tr.shipX, tr.shipY, tr.shipVx, tr.shipVy, s.frameNumber, &tr.restX, &tr.restY);
    tr.shipSeen = true;
    tr.shipWasAway = false;
}


// The asteroids: each sight is matched to the old track nearest to where that track
// predicts it (same size only, within a bound that grows with how unsure the track is),
// nearest pairs first; a matched track is moved on and cut by the sight, and a sight that
// no track fits, or whose track empties, starts a new one.  Called by followObjects();
// reads the scene's rocks; writes the other side of tr.rocks and turns tr.rockSide to it.
void trackRocks(AceTracks &tr, const Scene &s, int dt)
{
    AceTrack *rocks = tr.rocks[tr.rockSide];
    for (int i = 0; i < tr.rockCount; ++i)
        rocks[i].matched = false;
    // Pairs of an old track and a new sight, nearest first.
    struct Pair {
        double d;
        int track, sight;
    };
    Pair pairs[SCENE_MAX_ROCKS * SCENE_MAX_ROCKS];
    int n = 0;
    double ox[SCENE_MAX_ROCKS], oy[SCENE_MAX_ROCKS];   // each sight's middle, eighths
    for (int k = 0; k < s.rockCount; ++k) {
        ox[k] = 8 * s.rocks[k].x + 3.5;
        oy[k] = 8 * worldY(s.rocks[k].y) + 3.5;
    }
    for (int t = 0; t < tr.rockCount; ++t) {
        const AceTrack &r = rocks[t];
        const double px = r.x + r.vx * dt, py = r.y + r.vy * dt;
        const double bound = 24 + r.spread + (r.vspread + 2) * dt;
        for (int k = 0; k < s.rockCount; ++k) {
            if (s.rocks[k].size != r.size)
                continue;
            double dx = std::fabs(halvesNear(ox[k], px, WORLD_W) - px);
            if (dx > bound)
                continue;
            double dy = std::fabs(halvesNear(oy[k], py, WORLD_H) - py);
            if (dy <= bound)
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
    AceTrack *next = tr.rocks[1 - tr.rockSide];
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
    tr.rockCount = s.rockCount;
    tr.rockSide = 1 - tr.rockSide;
}


// The saucer: across at 2 units a frame, level or 2 units up or down, a new course on the
// frame number's beat.  Called by followObjects(); reads the scene's saucer and frame
// number; writes tr.saucer and tr.saucerTrack (a new track for a new saucer, or one whose
// sights no longer fit).
void trackSaucer(AceTracks &tr, const Scene &s, int dt)
{
    if (!s.saucer) {
        tr.saucer = false;
        return;
    }
    AceTrack &t = tr.saucerTrack;
    int sy = worldY(s.saucerY);
    bool fresh = !tr.saucer || t.size != (s.saucerSmall ? 1 : 0);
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
    tr.saucer = true;
    estimate(t);
}


// a / b rounded down and up, for any signs.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int ceilDiv(int a, int b) { return -floorDiv(-a, b); }

// A shot first drawn now in the unit at (x, y) eighths: its velocity as open as the rules
// allow until a second sight.
AceShot newSaucerShot(int x, int y, long long clock)
{
    AceShot sh{};
    sh.born = clock;
    sh.firstX = x;
    sh.firstY = y;
    sh.vxLo = sh.vyLo = -game::SHOT_MAX_SPEED;
    sh.vxHi = sh.vyHi = game::SHOT_MAX_SPEED;
    return sh;
}

// The first sight's corner moved round the world so that the unit drawn now, n frames
// later, at `now` eighths, lies within what the velocities [lo, hi] can have carried it.
int unwrapFirst(int first, int now, int n, int lo, int hi, int size)
{
    const int mid = first + n * (lo + hi) / 2;
    return first + size * static_cast<int>(std::lround(static_cast<double>(now - mid) / size));
}

// Narrows the whole velocities [*lo, *hi] to those that carry a place within one unit
// (8 eighths) of the first sight's to within one unit of `moved` eighths further in n
// frames; false when none is left.
bool narrow(int moved, int n, int *lo, int *hi)
{
    *lo = std::max(*lo, ceilDiv(moved - 7, n));
    *hi = std::min(*hi, floorDiv(moved + 7, n));
    return *lo <= *hi;
}

// Shots: ours are known from the frame they leave; the saucer's by the whole velocities
// every sight allows, an estimate from the second sight, the velocity itself after about
// 15.  Called last by followObjects(), after the ship and the saucer; reads the scene's
// shots, `keys` (whether FIRE went down, and the turn), the ship's place and directions
// and the saucer's track; writes tr.shots and tr.shotCount, and narrows tr.dirs to the
// directions a shot of ours fits when the ship's place is exact.
void trackShots(AceTracks &tr, const Scene &s, int dt, int keys, long long clock)
{
    bool sightUsed[SCENE_MAX_SHOTS] = {};
    AceShot next[SCENE_MAX_SHOTS];
    int n = 0;
    for (int i = 0; i < tr.shotCount; ++i) {
        AceShot sh = tr.shots[i];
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
        if (!sh.mine) {
            // A whole velocity per axis, narrowed by every sight: n frames after the first,
            // the drawn unit holds first + n v, each place known only to its unit.
            const int n = static_cast<int>(clock - sh.born);
            const int cx = roundHalfAway(ox - 3.5), cy = roundHalfAway(oy - 3.5);
            const int fx = unwrapFirst(sh.firstX, cx, n, sh.vxLo, sh.vxHi, WORLD_W);
            const int fy = unwrapFirst(sh.firstY, cy, n, sh.vyLo, sh.vyHi, WORLD_H);
            if (n <= 0 || !narrow(cx - fx, n, &sh.vxLo, &sh.vxHi) || !narrow(cy - fy, n, &sh.vyLo, &sh.vyHi)) {
                sh = newSaucerShot(cx, cy, clock);   // not the shot it was taken for
                sh.x = ox;
                sh.y = oy;
            } else {
                sh.firstX = fx;
                sh.firstY = fy;
                sh.vx = 0.5 * (sh.vxLo + sh.vxHi);
                sh.vy = 0.5 * (sh.vyLo + sh.vyHi);
                sh.velocityKnown = true;
                // Its place: the first sight's middle moved on, held to the unit drawn now.
                sh.x = std::clamp(fx + 3.5 + n * sh.vx, static_cast<double>(cx), cx + 7.0);
                sh.y = std::clamp(fy + 3.5 + n * sh.vy, static_cast<double>(cy), cy + 7.0);
            }
        } else {
            // Ours: keep the exact place while the drawing agrees with it.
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
    bool fired = (keys & KEY_FIRE) && s.ship && tr.shipSeen;
    for (int k = 0; k < s.shotCount && n < SCENE_MAX_SHOTS; ++k) {
        if (sightUsed[k])
            continue;
        AceShot sh = newSaucerShot(8 * s.shots[k].x, 8 * worldY(s.shots[k].y), clock);
        sh.x = 8 * s.shots[k].x + 3.5;
        sh.y = 8 * worldY(s.shots[k].y) + 3.5;
        sh.life = SHOT_FRAMES_MAX;
        if (fired && dt == 1) {
            // The direction it left with was the one before this frame's turn.
            int turn = (keys & KEY_LEFT) ? TURN_STEP : (keys & KEY_RIGHT) ? -TURN_STEP : 0;
            std::bitset<256> fit;
            int bx = 0, by = 0, bvx = 0, bvy = 0;
            for (int d = 0; d < 256; ++d) {
                if (!tr.dirs[(d + turn) & 255])
                    continue;
                int sx, sy, vx, vy;
                shotStartMoving(tr.lastX, tr.lastY, d, tr.lastVx, tr.lastVy, &sx, &sy, &vx, &vy);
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
                sh.life = lifeOfShot(clock);
                if (tr.shipExact)
                    tr.dirs = fit;
                fired = false;
            }
        }
        if (!sh.mine && tr.saucer) {
            // The saucer's: it left a quarter of a direction vector ahead of the saucer and
            // moved once; guess its velocity from that until a second sight tells.
            double dx = unwrapNear(sh.x, tr.saucerTrack.x, WORLD_W) - tr.saucerTrack.x;
            double dy = unwrapNear(sh.y, tr.saucerTrack.y, WORLD_H) - tr.saucerTrack.y;
            double len = std::hypot(dx, dy);
            if (len > 1) {
                sh.vx = dx / len * 63 + tr.saucerTrack.vx;
                sh.vy = dy / len * 63 + tr.saucerTrack.vy;
            }
        }
        next[n++] = sh;
    }
    tr.shotCount = n;
    std::copy(next, next + n, tr.shots);
}

} // namespace

void followObjects(AceTracks *t, const Scene &s, int dt, int keys, long long clock)
{
    trackShip(*t, s, dt, keys);
    trackRocks(*t, s, dt);
    trackSaucer(*t, s, dt);
    trackShots(*t, s, dt, keys, clock);
}

int middleDirection(const std::bitset<256> &dirs)
{
    // The middle of the fitting directions, going round from a gap.
    if (dirs.none())
        return 0;
    if (dirs.count() == 1)
        return firstSet(dirs);   // nearly always, once the shots have told it
    // The first d from 1 on, round to 0, that fits after one that does not.
    std::bitset<256> starts = dirs & ~rotated(dirs, 1);
    int start = starts.test(0) ? 0 : -1;
    starts.reset(0);
    if (starts.any())
        start = firstSet(starts);
    start = std::max(start, 0);
    int n = 0;
    while (n < 256 && dirs[(start + n) & 255])
        ++n;
    return (start + (n - 1) / 2) & 255;
}

}  // namespace ace
