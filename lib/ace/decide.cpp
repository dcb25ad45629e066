// decide.cpp -- the choice of action: jump, fire, turn, from what threatens the ship and what a shot meets
#include "ace/decide.h"

#include "ace/aim.h"
#include "ace/rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ace {

using game::MAX_SHIP_SHOTS, game::SMALL, game::TURN_STEP, game::WORLD_H, game::WORLD_W;

namespace {

// What one frame's choice works on: every target, its course, and when a shot of ours in
// flight takes it.  Made afresh by chooseKeys() each frame; the steps below fill it in
// turn.
struct Field {
    AceTarget targets[SCENE_MAX_ROCKS + 1];
    AceCourse courses[SCENE_MAX_ROCKS + 1];
    int claimedAt[SCENE_MAX_ROCKS + 1];   // the frame a shot in flight takes it, 0 for none
    int count = 0;
    int shotFree = -1;   // the frames before the first of our shots in flight is gone, -1 for none
};

// The aim's choice: which target, after how many frames of turning, and which way.
struct Aim {
    int target = -1;   // index into the field, -1 for none
    int turns = 0;     // frames to turn before the shot
    int sign = 0;      // 1 left, -1 right
    int fireAfter = 0; // frames before the shot leaves, 0 to fire now: the turns, or 1 to wait a frame
    double cost = 1e18;
};

// Home: the place the ship would coast to is near enough within HOME_NEAR eighths of
// HOME_X, HOME_Y; the ship thrusts when it faces within HOME_FACE steps of the way there,
// and turns for it only when that place is farther than HOME_FAR.
constexpr int HOME_NEAR = 40 * 8;
constexpr int HOME_FAR = 96 * 8;
constexpr int HOME_FACE = 16;

// What a frame of turning costs when targets are compared, in frames of flight: a shot
// flies while the ship turns for the next target, but a turning ship fires nothing new.
constexpr double TURN_WORTH = 0.5;

}  // namespace

// The most the distance along either axis between a target on course c and the ship on
// its coasting course can shrink in a frame (halves of an eighth): by the target's speed
// and, while the ship moves, by the ship's (twice its velocity now: drag only slows it).
static int closingOn(const AceCourse &c, const ShipPath &ship, int shipVx2, int shipVy2)
{
    const int still = closing(c, 0, 0);
    return ship.moving ? std::max(still, closing(c, shipVx2, shipVy2)) : still;
}

// The threats: every asteroid and the saucer as a target with its course, and the first
// frame (1..THREAT_HORIZON) in which it would hit the ship on its coasting course, 0 for
// none.
// Frames in which it cannot come near are left out.  Reads tr; writes f's targets,
// courses and count.
static void listTargets(const AceTracks &tr, const ShipPath &ship, Field *f)
{
    const int shipClose2x = 2 * ship.vx(0), shipClose2y = 2 * ship.vy(0);
    const AceTrack *rocks = currentRocks(tr);
    for (int i = 0; i < tr.rockCount; ++i) {
        const AceTrack &r = rocks[i];
        AceTarget t{r.x, r.y, r.vx, r.vy, r.spread, r.vspread, SHOT_VS_ROCK[r.size], 0, 0, false, i};
        const AceCourse &c = f->courses[f->count] = courseOf(t);
        const int close = closingOn(c, ship, shipClose2x, shipClose2y);
        const int reach = 2 * (SHIP_VS_ROCK[r.size] + 8 + c.unsure(THREAT_HORIZON)) + 1;
        for (int m = 1; m <= THREAT_HORIZON;) {
            int tx = c.x(m), ty = c.y(m), px = ship.x(m), py = ship.y(m);
            if (hits(px, py, tx, ty, SHIP_VS_ROCK[r.size] + 8 + c.unsure(m))) {
                t.threat = m;
                break;
            }
            m += framesApart(px, py, tx, ty, reach, close);
        }
        f->targets[f->count++] = t;
    }
    if (tr.saucer) {
        const AceTrack &u = tr.saucerTrack;
        AceTarget t{u.x, u.y, u.vx, u.vy, u.spread, u.vspread, SHOT_VS_SAUCER[u.size], 0, 0, true, -1};
        const AceCourse &c = f->courses[f->count] = courseOf(t);
        const int close = closingOn(c, ship, shipClose2x, shipClose2y);
        const int reach = 2 * (SAUCER_VS_SHIP[u.size] + 16 + c.vs2 * THREAT_HORIZON / 4) + 1;
        for (int m = 1; m <= THREAT_HORIZON && m < c.end;) {
            int tx = c.x(m), ty = c.y(m), px = ship.x(m), py = ship.y(m);
            if (hits(px, py, tx, ty, SAUCER_VS_SHIP[u.size] + 16 + c.vs2 * m / 4)) {
                t.threat = m;
                break;
            }
            m += framesApart(px, py, tx, ty, reach, close);
        }
        f->targets[f->count++] = t;
    }
}

// What our shots in flight already take: each of our shots is followed to the first
// target its path meets before its life ends (at the same frame, the target listed
// first), and that target is claimed from that frame on; a target is claimed once.
// Reads tr and f's courses and targets; writes f's claimedAt.
static void claimByShotsInFlight(const AceTracks &tr, long long clock, Field *f)
{
    std::fill(f->claimedAt, f->claimedAt + f->count, 0);
    for (int i = 0; i < tr.shotCount; ++i) {
        const AceShot &sh = tr.shots[i];
        if (!sh.mine)
            continue;
        int left = std::min(sh.life - static_cast<int>(clock - sh.born), ACE_PATH_FRAMES - 1);
        int first = left + 1, hit = -1;
        for (int t = 0; t < f->count; ++t) {
            if (f->claimedAt[t] != 0)
                continue;
            const AceCourse &c = f->courses[t];
            const int radius = f->targets[t].radius - 6;
            // The shot's place less the target's, along each axis, before rounding: the
            // places tested are within half an eighth below and an eighth above it.
            const double ax = sh.x - 0.5 * c.x2, ay = sh.y - 0.5 * c.y2;
            const double vx = sh.vx - 0.5 * c.vx2, vy = sh.vy - 0.5 * c.vy2;
            const double reach = 2 * radius + 1 + 2;
            for (int m = 1; m < first && m < c.end;) {
                if (const int skip = framesToWithin(ax + vx * m, vx, reach, WORLD_W); skip > 0) {
                    m += skip;
                    continue;
                }
                if (const int skip = framesToWithin(ay + vy * m, vy, reach, WORLD_H); skip > 0) {
                    m += skip;
                    continue;
                }
                int sx = wrapNear(roundHalfAway(sh.x + sh.vx * m), WORLD_W);
                int sy = wrapNear(roundHalfAway(sh.y + sh.vy * m), WORLD_H);
                if (hits(sx, sy, c.x(m), c.y(m), radius)) {
                    first = m;
                    hit = t;
                    break;
                }
                ++m;
            }
        }
        if (hit >= 0)
            f->claimedAt[hit] = first;
        // Gone after the frame it meets its target in, or the last it is drawn in: a new
        // shot can leave that many frames from now.
        const int gone = hit >= 0 ? first : std::max(0, left - 1);
        f->shotFree = f->shotFree < 0 ? gone : std::min(f->shotFree, gone);
    }
}

// The danger that only a jump escapes: a target hits the ship next frame and
// no shot of ours takes it first, or a saucer's shot of known velocity is on the ship next
// frame.  Reads tr and f.
static bool mustJump(const AceTracks &tr, const ShipPath &ship, const Field &f)
{
    const int px = ship.x(1), py = ship.y(1);
    for (int t = 0; t < f.count; ++t)
        if (f.targets[t].threat == 1 && !(f.claimedAt[t] > 0 && f.claimedAt[t] <= 1))
            return true;
    for (int i = 0; i < tr.shotCount; ++i) {
        const AceShot &sh = tr.shots[i];
        if (sh.mine || !sh.velocityKnown)
            continue;
        int sx = wrap(static_cast<int>(std::lround(sh.x + sh.vx)), WORLD_W);
        int sy = wrap(static_cast<int>(std::lround(sh.y + sh.vy)), WORLD_H);
        if (hits(px, py, sx, sy, SHOT_VS_SHIP + 8))
            return true;
    }
    return false;
}

// Worth: the saucer first (the small one before the large), then what threatens the ship
// (the sooner the more), then the rest, small asteroids (which leave nothing behind) a
// little before the others; -1 marks a target our shots in flight take in time.  Reads
// tr's rocks and f's claims; writes each target's cost.
static void weighTargets(const AceTracks &tr, Field *f)
{
    const AceTrack *rocks = currentRocks(tr);
    for (int t = 0; t < f->count; ++t) {
        AceTarget &g = f->targets[t];
        const int claimed = f->claimedAt[t];
        if (claimed > 0 && (g.threat == 0 || claimed <= g.threat))
            g.cost = -1;   // taken care of
        else if (g.saucer)
            g.cost = tr.saucerTrack.size ? -600 : -400;
        else if (g.threat > 0)
            g.cost = -300 + 3 * g.threat;
        else
            g.cost = rocks[g.index].size == SMALL ? -10 : 0;
    }
}

// The best target: for every one not taken care of, the earliest meeting of a shot and
// it (turn k frames left or right, fire, fly j frames), its cost the target's worth plus
// that frame plus TURN_WORTH for each frame of turning but the first `freeTurns` (the
// ship waits that long for a shot anyway).  Targets are searched by worth, nearest first
// among equals (but the one the last frame chose, found near where it was expected, first
// of all), each only for meetings whose frame alone could still beat the best found
// before it; a threat the shot would meet too late to save the ship is passed over (the
// saucer never is).  `lead`, a target or -1, is searched before all the others: the
// same choice, found sooner where the guess is good.  Reads f, the ship's coasting course
// and its direction dir, the frames before a shot can leave (0 for now), and the clock;
// rewrites *hint with the choice, where it will be next frame.
static Aim bestAim(const Field &f, const ShipPath &ship, int dir, int firstShot, int freeTurns, long long clock,
                   AimHint *hint, int lead)
{
    Aim best;
    const int px = ship.x(0), py = ship.y(0);
    int order[SCENE_MAX_ROCKS + 1];
    double near[SCENE_MAX_ROCKS + 1];
    for (int t = 0; t < f.count; ++t) {
        order[t] = t;
        double dx = unwrapNear(f.targets[t].x, static_cast<double>(px), WORLD_W) - px;
        double dy = unwrapNear(f.targets[t].y, static_cast<double>(py), WORLD_H) - py;
        near[t] = dx * dx + dy * dy;
    }
    std::sort(order, order + f.count, [&](int a, int b) {
        return f.targets[a].cost != f.targets[b].cost ? f.targets[a].cost < f.targets[b].cost : near[a] < near[b];
    });
    if (hint->valid) {
        int found = -1;
        double nearest = 0;
        for (int o = 0; o < f.count; ++o) {
            const AceTarget &g = f.targets[order[o]];
            if (g.saucer != hint->saucer)
                continue;
            double d = std::fabs(unwrapNear(g.x, static_cast<double>(hint->x), WORLD_W) - hint->x) +
                       std::fabs(unwrapNear(g.y, static_cast<double>(hint->y), WORLD_H) - hint->y);
            if (d < 48 && (found < 0 || d < nearest)) {
                found = o;
                nearest = d;
            }
        }
        if (found > 0)
            std::rotate(order, order + found, order + found + 1);
    }
    // The target `lead` is searched before the others (where the caller guesses it best,
    // its meeting bounds theirs), the others in order; whichever comes first, the choice
    // is the least cost, the first in order among equals: a target before the best so far
    // in order is searched for a meeting that costs no more, one after it for one that
    // costs less.
    int visit[SCENE_MAX_ROCKS + 1];
    int visits = 0;
    for (int o = 0; o < f.count; ++o)
        if (order[o] == lead)
            visit[visits++] = o;
    for (int o = 0; o < f.count; ++o)
        if (order[o] != lead)
            visit[visits++] = o;
    int bestAt = f.count;   // the best's place in the order
    for (int v = 0; v < visits; ++v) {
        const int o = visit[v];
        int t = order[o];
        const AceTarget &g = f.targets[t];
        if (g.cost == -1)
            continue;
        int hitBest = SHOT_FRAMES_MAX + MAX_TURN_FRAMES + 1;
        if (best.target >= 0) {
            const double within = best.cost - g.cost;
            hitBest = std::min(hitBest, o < bestAt ? floorInt(within) + 1 : ceilInt(within));
        }
        int kBest = -1, turnBest = 0, afterBest = 0;
        earliestMeeting(f.courses[t], px, py, dir, firstShot, clock, &hitBest, &kBest, &turnBest, ship, &afterBest);
        if (kBest < 0)
            continue;
        if (g.threat > 0 && hitBest > g.threat && !g.saucer)
            continue;   // too late to save the ship this way
        double cost = g.cost + hitBest + TURN_WORTH * std::max(0, kBest - freeTurns);
        if (cost < best.cost || (cost == best.cost && o < bestAt)) {
            best.cost = cost;
            best.target = t;
            best.turns = kBest;
            best.sign = turnBest;
            best.fireAfter = afterBest;
            bestAt = o;
        }
    }
    hint->valid = best.target >= 0;
    if (hint->valid) {
        hint->saucer = f.targets[best.target].saucer;
        hint->x = f.courses[best.target].x(1);
        hint->y = f.courses[best.target].y(1);
    }
    return best;
}

// A guess at the best target, for the search to begin with: the least worth plus a
// flight to where it is now plus its turns, weighed, from the ship in direction dir; -1
// for none.  Reads f.
static int likelyBest(const Field &f, const ShipPath &ship, int dir)
{
    const double px = ship.x(0), py = ship.y(0);
    int guess = -1;
    double least = 1e18;
    for (int t = 0; t < f.count; ++t) {
        const AceTarget &g = f.targets[t];
        if (g.cost == -1)
            continue;
        const double dx = unwrapNear(g.x, px, WORLD_W) - px, dy = unwrapNear(g.y, py, WORLD_H) - py;
        double turn = std::atan2(dy, dx) * STEPS_PER_RADIAN - dir;
        turn -= 256 * std::floor((turn + 128) / 256);
        const double cost =
            g.cost + 2 * std::sqrt(dx * dx + dy * dy) / VECTOR + (1 + TURN_WORTH) * std::fabs(turn) / TURN_STEP;
        if (cost < least) {
            least = cost;
            guess = t;
        }
    }
    return guess;
}

// Fire on the way: whether a shot fired now from the ship in the present direction dir
// meets any target not taken care of within its life.  Reads f and the clock.
static bool shotNowMeets(const Field &f, const ShipPath &ship, int dir, long long clock)
{
    int sx0, sy0, vx, vy;
    shotStartMoving(ship.x(0), ship.y(0), dir, ship.vx(0), ship.vy(0), &sx0, &sy0, &vx, &vy);
    int life = lifeOfShot(clock + 1);
    for (int t = 0; t < f.count; ++t) {
        if (f.targets[t].cost == -1)
            continue;
        const AceCourse &c = f.courses[t];
        const int close = closing(c, 2 * vx, 2 * vy);
        for (int j = 1; j <= life && j < c.end;) {
            int sx = wrapNear(sx0 + (j - 1) * vx, WORLD_W), sy = wrapNear(sy0 + (j - 1) * vy, WORLD_H);
            int tx = c.x(j), ty = c.y(j), tr = c.r(j);
            if (hits(sx, sy, tx, ty, tr))
                return true;
            j += framesApart(sx, sy, tx, ty, 2 * tr + 1, close);
        }
    }
    return false;
}

// How many frames ahead a step out of the way is planned, and how far ahead a plan must
// keep the ship clear of rocks (shots take most of them before then).
constexpr int DODGE_HORIZON = 72;
constexpr int DODGE_ROCK_HORIZON = 30;

// The first frame (1..horizon) in which something hits the ship on the course p: a
// saucer's shot of known velocity while it lives, the saucer, or an asteroid that
// no shot of ours takes before (rocks only up to DODGE_ROCK_HORIZON); 0 for none.  With
// onlyShots, the saucer's shots alone.  Reads tr, f and the clock.
static int firstDanger(const AceTracks &tr, const Field &f, const ShipPath &p, int horizon, long long clock,
                       bool onlyShots)
{
    int first = 0;
    for (int i = 0; i < tr.shotCount; ++i) {
        const AceShot &sh = tr.shots[i];
        if (sh.mine || !sh.velocityKnown)
            continue;
        const int left = std::min(horizon, sh.life - static_cast<int>(clock - sh.born));
        for (int m = 1; m <= left && (first == 0 || m < first); ++m) {
            int sx = wrap(roundHalfAway(sh.x + sh.vx * m), WORLD_W);
            int sy = wrap(roundHalfAway(sh.y + sh.vy * m), WORLD_H);
            if (hits(p.x(m), p.y(m), sx, sy, SHOT_VS_SHIP + 8)) {
                first = m;
                break;
            }
        }
    }
    if (onlyShots)
        return first;
    for (int t = 0; t < f.count; ++t) {
        const AceTarget &g = f.targets[t];
        const AceCourse &c = f.courses[t];
        const int end = std::min(g.saucer ? horizon : std::min(horizon, DODGE_ROCK_HORIZON), c.end - 1);
        for (int m = 1; m <= end && (first == 0 || m < first); ++m) {
            if (f.claimedAt[t] > 0 && f.claimedAt[t] <= m)
                break;
            const int r = g.saucer ? SAUCER_VS_SHIP[tr.saucerTrack.size] + 16 + c.vs2 * m / 4
                                   : SHIP_VS_ROCK[currentRocks(tr)[g.index].size] + 8 + c.unsure(m);
            if (hits(p.x(m), p.y(m), c.x(m), c.y(m), r)) {
                first = m;
                break;
            }
        }
    }
    return first;
}

// Step out of the way: when a saucer's shot will hit the coasting ship within
// DODGE_HORIZON frames, the first of a few plans (turn left, right or not for n frames,
// then thrust for T frames, then coast; by the thrust rules, from the ship's place and
// velocity) that keeps the ship clear of everything firstDanger() sees; returns the keys of
// its first frame, or -1 when the ship is not in danger or no plan saves it.  Reads tr, f,
// the coasting course, the frame's number (the even frames) and the clock.
static int dodgeKeys(const AceTracks &tr, const Field &f, const ShipPath &ship, int dir, int frame, long long clock)
{
    if (firstDanger(tr, f, ship, DODGE_HORIZON, clock, true) == 0)
        return -1;
    static constexpr int TURNS[3] = {0, KEY_LEFT, KEY_RIGHT};
    static constexpr int THRUSTS[4] = {8, 16, 32, 64};
    ShipPath course;   // a plan's, as far as DODGE_HORIZON
    course.moving = true;
    for (int n = 0; n <= 24; n += 4)
        for (int turnKey : TURNS) {
            if ((turnKey == 0) != (n == 0))
                continue;
            for (int plan = 0; plan < 8; ++plan) {
                const int thrustFrames = THRUSTS[plan & 3];
                const bool thrustTurning = plan >= 4;   // thrust from the first frame, turning
                if (thrustTurning && n == 0)
                    continue;
                int px = tr.shipX, py = tr.shipY, vx = tr.shipVx, vy = tr.shipVy, d = dir;
                course.setPlace(0, px, py);
                for (int m = 1; m <= DODGE_HORIZON; ++m) {
                    if (m <= n)
                        d = (d + (turnKey == KEY_LEFT ? TURN_STEP : -TURN_STEP)) & 255;
                    const bool thrust = thrustTurning ? m <= n + thrustFrames : m > n && m <= n + thrustFrames;
                    if ((frame + m) % 2 == 0)
                        game::thrustOrDrag(d, thrust, &vx, &vy);
                    px = wrapNear(px + (vx >> 8), WORLD_W);
                    py = wrapNear(py + (vy >> 8), WORLD_H);
                    course.setPlace(m, px, py);
                }
                if (firstDanger(tr, f, course, DODGE_HORIZON, clock, false) == 0)
                    return (n > 0 ? turnKey : 0) | (n == 0 || thrustTurning ? KEY_THRUST : 0);
            }
        }
    return -1;
}

// Home, from where a ship appears and after a step aside or a jump: a ship left to drift
// meets rocks no plan foresaw.  Thrust along the way that moves the place the ship would
// coast to (its tracks keep it) towards home, turning first when the ship faces far from
// it; returns -1 when that place is near enough (then the ship coasts there and the aim
// has it to itself).  Reads the ship's tracks and its direction dir.
static int homeKeys(const AceTracks &tr, int dir)
{
    const int ex = unwrapNear(HOME_X, tr.restX, WORLD_W) - tr.restX;
    const int ey = unwrapNear(HOME_Y, tr.restY, WORLD_H) - tr.restY;
    const double err = std::hypot(ex, ey);
    if (err < HOME_NEAR)
        return -1;
    double want = std::atan2(ey, ex) * STEPS_PER_RADIAN - dir;
    want -= 256 * std::floor((want + 128) / 256);
    if (std::fabs(want) <= HOME_FACE)
        return KEY_THRUST;
    if (err < HOME_FAR)
        return -1;
    return want > 0 ? KEY_LEFT : KEY_RIGHT;
}

// Where the next asteroids will come from while every one on the field is taken by a shot
// in flight: the direction (0..255) from the ship to the place where the first of them
// that splits (not a small one) is hit, where its pieces begin; -1 for none.  Reads tr's
// rocks, f's claims and courses, and the ship's coasting course.
static int splitAhead(const AceTracks &tr, const Field &f, const ShipPath &ship)
{
    const AceTrack *rocks = currentRocks(tr);
    int first = -1;
    for (int t = 0; t < f.count; ++t) {
        const AceTarget &g = f.targets[t];
        if (g.saucer || f.claimedAt[t] <= 0 || rocks[g.index].size == SMALL)
            continue;
        if (first < 0 || f.claimedAt[t] < f.claimedAt[first])
            first = t;
    }
    if (first < 0)
        return -1;
    const int m = f.claimedAt[first];
    const double dx = unwrapNear(f.courses[first].x(m), ship.x(m), WORLD_W) - ship.x(m);
    const double dy = unwrapNear(f.courses[first].y(m), ship.y(m), WORLD_H) - ship.y(m);
    return static_cast<int>(std::lround(std::atan2(dy, dx) * STEPS_PER_RADIAN)) & 255;
}

// The turn that brings the direction dir nearer to `to`; none within a step of it.
static int turnFor(int dir, int to)
{
    const int diff = ((to - dir + 128) & 255) - 128;
    if (diff >= TURN_STEP - 1)
        return KEY_LEFT;
    if (diff <= -(TURN_STEP - 1))
        return KEY_RIGHT;
    return 0;
}

// With nothing to shoot: the turn that faces the ship along x, where saucers come in.
static int faceAlongX(int dir)
{
    int toZero = dir <= 128 ? -dir : 256 - dir;
    int toHalf = 128 - dir;
    int turn = std::abs(toZero) < std::abs(toHalf) ? toZero : toHalf;
    if (turn >= TURN_STEP)
        return KEY_LEFT;
    if (turn <= -TURN_STEP)
        return KEY_RIGHT;
    return 0;
}

int chooseKeys(const AceTracks &tr, const Scene &s, int lastKeys, long long clock, AimHint *hint, ShipPath *course)
{
    if (!s.ship)
        return 0;
    followCourse(tr.shipX, tr.shipY, tr.shipVx, tr.shipVy, s.frameNumber, course);
    const ShipPath &ship = *course;
    const int dir = middleDirection(tr.dirs);
    const bool fireReady = !(lastKeys & KEY_FIRE);
    int mineInFlight = 0, theirsInFlight = 0;
    for (int i = 0; i < tr.shotCount; ++i)
        ++(tr.shots[i].mine ? mineInFlight : theirsInFlight);

    // 1. What will hit the ship, and when.
    Field f;
    listTargets(tr, ship, &f);
    // 2. What our shots in flight already take.
    claimByShotsInFlight(tr, clock, &f);
    // 3. A step out of a shot's way, where one saves the ship; 4. the jump, where nothing
    // else does.
    const int dodge = dodgeKeys(tr, f, ship, dir, s.frameNumber, clock);
    if (dodge < 0 && mustJump(tr, ship, f))
        return KEY_HYPERSPACE;
    // 5. What each target is worth, and 6. the best meeting over all of them.
    weighTargets(tr, &f);
    // While all four fly no shot leaves before the first of them is gone: the ship holds
    // its direction until then where fewer turns do, and turns meanwhile for nothing.
    const bool allFly = mineInFlight >= MAX_SHIP_SHOTS;
    const int firstShot = allFly ? std::clamp(f.shotFree, fireReady ? 0 : 1, MAX_TURN_FRAMES) : fireReady ? 0 : 1;
    const Aim aim = bestAim(f, ship, dir, firstShot, allFly ? firstShot : 0, clock, hint, -1);
    if (dodge >= 0)
        return dodge | (aim.target >= 0 && aim.fireAfter == 0 ? KEY_FIRE : 0);   // a shot leaves before the move
    // 7. Home, while no saucer is there to be shot nor a shot of its in flight (the way
    // home may run along its path) and the direction is known to the step (a thrust adds
    // its components to the velocity), firing whatever the aim meets without a turn, or on
    // the way.
    const int home = tr.saucer || theirsInFlight > 0 || tr.dirs.count() != 1 ? -1 : homeKeys(tr, dir);
    if (home >= 0) {
        int keys = home;
        if (aim.target >= 0 && aim.fireAfter == 0)
            keys |= KEY_FIRE;
        else if ((home & (KEY_LEFT | KEY_RIGHT)) && fireReady && mineInFlight < MAX_SHIP_SHOTS &&
                 shotNowMeets(f, ship, dir, clock))
            keys |= KEY_FIRE;
        return keys;
    }
    // 9. With nothing to shoot while asteroids are on the field (our shots in flight take
    // them all), face where the first that splits is hit: its pieces start there.  With
    // none, face along x.
    if (aim.target < 0) {
        const int to = splitAhead(tr, f, ship);
        return to >= 0 ? turnFor(dir, to) : faceAlongX(dir);
    }
    // 8. Fire when no turn is needed, and turn in the same frame for the next target (the
    // shot leaves with the direction from before the turn), the one this shot takes left
    // out; else turn towards the meeting, and fire on the way at whatever a shot meets from
    // here.
    if (aim.fireAfter == 0) {
        f.targets[aim.target].cost = -1;
        const Aim next = bestAim(f, ship, dir, 1, 0, clock, hint, likelyBest(f, ship, dir));
        return KEY_FIRE | (next.target >= 0 && next.turns > 0 ? (next.sign > 0 ? KEY_LEFT : KEY_RIGHT) : 0);
    }
    if (aim.turns == 0)
        return 0;   // facing it: the shot leaves next frame
    int keys = aim.sign > 0 ? KEY_LEFT : KEY_RIGHT;
    if (fireReady && mineInFlight < MAX_SHIP_SHOTS && shotNowMeets(f, ship, dir, clock))
        keys |= KEY_FIRE;
    return keys;
}

}  // namespace ace
