// aim.cpp -- the meeting search: the earliest frame a shot, turned and fired, meets a target
#include "ace/aim.h"

#include "ace/rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ace {

using game::TURN_STEP, game::WORLD_H, game::WORLD_W;

AceCourse courseOf(const AceTarget &g)
{
    AceCourse c{};
    c.x2 = static_cast<int>(2 * g.x) + 1;
    c.y2 = static_cast<int>(2 * g.y) + 1;
    c.vx2 = static_cast<int>(2 * g.vx);
    c.vy2 = static_cast<int>(2 * g.vy);
    c.s2 = static_cast<int>(2 * g.spread);
    c.vs2 = static_cast<int>(2 * g.vspread);
    c.radius = g.radius;
    c.speed = std::sqrt(g.vx * g.vx + g.vy * g.vy);   // exact squares: as hypot, without its care for overflow
    c.end = ACE_PATH_FRAMES;
    if (g.saucer) {
        // It leaves at the edge it flies to, and is gone from then on.
        for (int m = 0; m < ACE_PATH_FRAMES; ++m) {
            int x = (c.x2 + c.vx2 * m) >> 1;
            if (x < 0 || x >= WORLD_W || c.x2 - 1 + c.vx2 * m < 0) {
                c.end = m;
                break;
            }
        }
    }
    return c;
}

namespace {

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
    int firstShot;      // the frames before a shot can leave: the ship may wait that long

    bool stillPast(double speed, int kLast) const
    {
        double nearest = dist - speed * kLast - 2;
        if (nearest < 1)
            return false;
        double aw = std::min(64.0, reach / nearest * STEPS_PER_RADIAN + 2);
        auto mostTurns = [&](int k) { return (bearing + (speed * k + 2) / nearest * STEPS_PER_RADIAN + aw) / TURN_STEP; };
        auto fewestByReach = [&](int k) { return turnsFirst + k * (1 - 2 * speed / VECTOR) - 4 / VECTOR - 1e-5; };
        auto fewestByLife = [&](int k) { return lastTurn + k; };
        auto most = [&](int k) { return std::max(mostTurns(k), static_cast<double>(firstShot)); };
        return (most(1) <= fewestByReach(1) - 1 && most(kLast) <= fewestByReach(kLast) - 1) ||
               (most(1) <= fewestByLife(1) - 1 && most(kLast) <= fewestByLife(kLast) - 1);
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
// frames (left for i > 0), fired right after (or, where no shot can leave yet, once one
// can: after k = max(|i|, firstShot) frames), flown j = m - k frames.  For each m only
// the turns and flight times near the bearing and the distance of the target's place then
// can meet it (a shot flies 0.75 + 0.5 j direction vectors from the ship); those are tested
// exactly, by the rules' collision test on the places the game will compute.  Frames in
// which no copy of the target can be met that way are left out: those in which it is
// beyond a shot's reach, those in which it needs more turns than the time allows, and
// those in which it is too near for a shot that must wait or too far for the longest turn.
void earliestMeeting(const AceCourse &c, int px, int py, int dir, int firstShot, long long clock, int *hit,
                     int *turns, int *turnSign, const ShipPath &ship, int *fireAfter)
{
    // The drag's error in the frames searched: errAt grows with the frame, and no frame
    // from *hit on is searched (*hit only comes down).
    const int errLater = ship.moving ? ship.errAt(std::clamp(*hit, 0, ACE_PATH_FRAMES)) : 0;
    // A shot leaves after firstShot frames at the soonest and flies a frame at least.
    for (int m = firstShot + 1; m < ACE_PATH_FRAMES && m < *hit;) {
        if (m >= c.end)
            return;
        const int tr = c.r(m);
        const int cx = c.x(m), cy = c.y(m);
        int tx = cx, ty = cy;
        int reach = 2 * tr + 2;   // eighths
        int reachLater = reach;    // and the most it can be in any later frame
        double speed = c.speed;
        if (ship.moving) {
            // Seen from the ship: the target less the ship's drift, the shot a resting ship's
            // to within the drag's error, the two closing by both their speeds.
            tx = wrapNear(tx - (ship.x(m) - px), WORLD_W);
            ty = wrapNear(ty - (ship.y(m) - py), WORLD_H);
            reach += 2 * ship.errAt(m) + 2;
            reachLater += 2 * errLater + 2;
            speed += ship.speed;
        }
        // Where a shot can be by frame m at the most, and the copies of the target's place
        // across the edges that lie within it.
        const double flight = VECTOR * (0.75 + 0.5 * std::min(m, SHOT_FRAMES_MAX));
        double most = flight + reach, mostLater = flight + reachLater;
        double most2 = most * most;
        int nx = wrapNear(tx - px + WORLD_W / 2, WORLD_W) - WORLD_W / 2;
        int ny = wrapNear(ty - py + WORLD_H / 2, WORLD_H) - WORLD_H / 2;
        int xs[2] = {nx, nx < 0 ? nx + WORLD_W : nx - WORLD_W};
        int ys[2] = {ny, ny < 0 ? ny + WORLD_H : ny - WORLD_H};
        // The frames after this one that no copy can be met in.  The first copy is the
        // nearest: when it lies beyond a shot's reach, so do the others, and none of them can
        // be met sooner than it.
        const double nearest2 = static_cast<double>(nx) * nx + static_cast<double>(ny) * ny;
        if (nearest2 > most2) {
            m += 1 + framesBeyond(std::sqrt(nearest2), mostLater, speed);
            continue;
        }
        int quiet = framesBeyond(FAR_COPIES, mostLater, speed);
        for (int ix = 0; ix < 2; ++ix)
            for (int iy = 0; iy < 2; ++iy) {
                double dx = xs[ix], dy = ys[iy];
                double d2 = dx * dx + dy * dy;
                if (d2 > most2) {
                    if (quiet > 0)
                        quiet = std::min(quiet, framesBeyond(std::sqrt(d2), mostLater, speed));
                    continue;
                }
                double dist = std::sqrt(d2);
                double jr = 2 * dist / VECTOR - 1.5;
                double jw = reach / (VECTOR / 2) + 1.5;
                double jwLater = reachLater / (VECTOR / 2) + 1.5;
                const int quietBefore = quiet;
                quiet = 0;   // unless shown below
                // In k frames the flight time in reach moves by at most 2 (speed k + 2) /
                // VECTOR frames against the frame's k.
                const double drift = 2 * speed / VECTOR;
                if (m - jr - jw > MAX_TURN_FRAMES) {
                    // Even the longest turn leaves the shot too long a flight, and no later
                    // frame does better while the copy comes no nearer than a frame's worth.
                    if (quietBefore > 0 && drift <= 1 && m - jr - jwLater - 4 / VECTOR - 1e-6 > MAX_TURN_FRAMES)
                        quiet = quietBefore;
                    continue;
                }
                double aw = std::min(64.0, reach / std::max(dist, 1.0) * STEPS_PER_RADIAN + 2);
                // The turns that leave a flight time in reach, and a quick look whether
                // the turns towards the bearing are among them.
                int kMin = std::max({firstShot, ceilInt(m - jr - jw - 1e-6), m - SHOT_FRAMES_MAX});
                int kMax = std::min({MAX_TURN_FRAMES, floorInt(m - jr + jw + 1e-6), m - 1});
                if (kMin > kMax) {
                    // Too near for a shot that leaves after firstShot frames: the frames until
                    // the longest flight in reach, less the frame, may come up to it.
                    const double shortBy = firstShot - (m - jr + jwLater + 4 / VECTOR + 1e-6);
                    if (quietBefore > 0 && shortBy > 0)
                        quiet = std::min(quietBefore, std::max(0, ceilInt(shortBy / (1 + drift) - 1e-9) - 1));
                    continue;
                }
                double rough = roughBearing(dy, dx) - dir;
                rough -= 256 * floorInt((rough + 128) / 256);
                if (std::fabs(rough) < 126) {
                    int lo = std::max(-MAX_TURN_FRAMES, floorInt((rough - aw - 1) / TURN_STEP));
                    int hi = std::min(MAX_TURN_FRAMES, ceilInt((rough + aw + 1) / TURN_STEP));
                    int fewestTurns = lo > 0 ? lo : hi < 0 ? -hi : 0;
                    int mostTurns = std::max(std::abs(lo), std::abs(hi));
                    if (mostTurns < kMin && firstShot < kMin) {
                        if (quietBefore > 0)
                            quiet = std::min(quietBefore, TooManyTurns{dist, std::fabs(rough) + 0.1, m - jr - jwLater,
                                                                       static_cast<double>(m - SHOT_FRAMES_MAX), reachLater,
                                                                       firstShot}
                                                              .frames(speed));
                        continue;
                    }
                    if (fewestTurns > kMax) {
                        if (quietBefore > 0)
                            quiet = std::min(quietBefore,
                                             TooFewTurns{dist, std::fabs(rough) - 0.1, m - jr + jwLater, reachLater}.frames(speed));
                        continue;
                    }
                }
                // The window of turns around the bearing: from the rough bearing where the
                // window's ends round alike anywhere within a tenth of a step of it, else
                // from atan2.
                int iLo, iHi;
                const double edge = 0.1;
                if (std::fabs(rough) < 127 &&
                    floorInt((rough - edge - aw) / TURN_STEP) == floorInt((rough + edge - aw) / TURN_STEP) &&
                    ceilInt((rough - edge + aw) / TURN_STEP) == ceilInt((rough + edge + aw) / TURN_STEP)) {
                    iLo = std::max(-MAX_TURN_FRAMES, floorInt((rough - aw) / TURN_STEP));
                    iHi = std::min(MAX_TURN_FRAMES, ceilInt((rough + aw) / TURN_STEP));
                } else {
                    double diff = std::atan2(dy, dx) * STEPS_PER_RADIAN - dir;
                    diff -= 256 * floorInt((diff + 128) / 256);
                    iLo = std::max(-MAX_TURN_FRAMES, floorInt((diff - aw) / TURN_STEP));
                    iHi = std::min(MAX_TURN_FRAMES, ceilInt((diff + aw) / TURN_STEP));
                }
                // Each turn i fires after k = max(|i|, firstShot) frames; only k from kMin to
                // kMax leave a flight in reach.  Left to right: the turns right, those fewer
                // than firstShot (they fire after firstShot frames: only where that is
                // kMin), the turns left.
                const int rightEnd = std::min(iHi, -kMin);
                const bool fewerFire = firstShot == kMin;
                const int fewerLo = fewerFire ? std::max(iLo, 1 - firstShot) : 1;
                const int fewerHi = fewerFire ? std::min(iHi, firstShot - 1) : 0;
                const int spans[3][2] = {{std::max(iLo, -kMax), rightEnd},
                                         {fewerLo, fewerHi},
                                         {std::max({iLo, kMin, rightEnd + 1}), std::min(iHi, kMax)}};
                for (const auto &span : spans)
                    for (int i = span[0]; i <= span[1]; ++i) {
                        int k = std::max(std::abs(i), firstShot);
                        int j = m - k;
                        if (j < 1 || j > lifeOfShot(clock + k + 1) || std::fabs(j - jr) > jw)
                            continue;
                        int sx, sy, vx, vy;
                        if (ship.moving)
                            shotStartMoving(ship.x(k), ship.y(k), (dir + i * TURN_STEP) & 255, ship.vx(k), ship.vy(k),
                                            &sx, &sy, &vx, &vy);
                        else
                            shotStart(px, py, (dir + i * TURN_STEP) & 255, &sx, &sy, &vx, &vy);
                        sx = wrapNear(sx + (j - 1) * vx, WORLD_W);
                        sy = wrapNear(sy + (j - 1) * vy, WORLD_H);
                        if (hits(sx, sy, cx, cy, tr)) {
                            *hit = m;
                            *turns = std::abs(i);
                            *fireAfter = k;
                            *turnSign = i > 0 ? 1 : i < 0 ? -1 : 0;
                            return;
                        }
                    }
            }
        m += 1 + quiet;
    }
}

}  // namespace ace
