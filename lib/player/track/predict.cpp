// predict.cpp -- path prediction: 1024 frames ahead, collisions with the ship, own shots
#include "track/predict.h"
#include "decode/objects.h"
#include "trace/trace.h"
#include "track/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>

int ownShotCount = 0;

namespace {

constexpr double OWN_SHOT_LIMIT = 20.0;       // squared distance from the muzzle point
constexpr double MUZZLE_FACTOR = 1.414213562; // the muzzle lies this far out along the facing vector
constexpr double TRUNCATION_BIAS = 0.000005;  // keeps 2.9999999 from becoming 2
constexpr int SCREEN_SIZE = 1024;             // path points lie in 0..1023 on both axes
static_assert((SCREEN_SIZE & (SCREEN_SIZE - 1)) == 0, "the mask needs a power of two");

// A path coordinate on the 1024-unit screen: the low ten bits of the two's-complement
// value, so -1 is 1023 and 1030 is 6.
int wrapScreen(int v) { return v & (SCREEN_SIZE - 1); }

// How near a predicted point must come to the ship's position to count as a hit.
int collisionDistance(const GameObject &r) { return r.radius / 2 + 15; }

// Samples and positions up to this size keep every accumulated position of the
// whole-number replay below 2^17, where adding the bias never rounds it away.
constexpr double WHOLE_LIMIT = 4096.0;

bool isWhole(double v) { return v == std::trunc(v) && std::fabs(v) <= WHOLE_LIMIT; }

} // namespace

bool hasWholeRing(const GameObject &r)
{
    if (!isWhole(r.x) || !isWhole(r.y))
        return false;
    for (int s = 0; s < HISTORY_SIZE; ++s)
        if (!isWhole(r.dxHistory[s]) || !isWhole(r.dyHistory[s]) || std::fabs(r.dxHistory[s]) > 64 ||
            std::fabs(r.dyHistory[s]) > 64)
            return false;
    return true;
}

void replayPathPlain(GameObject &r, int shipX, int shipY)
{
    double px = r.x;
    double py = r.y;
    int j = r.historyIndex;
    r.pathForm = PATH_STORED;
    for (int k = 0; k < PATH_LENGTH; ++k) {
        px += r.dxHistory[j];
        py += r.dyHistory[j];
        int ix = wrapScreen(static_cast<int>(px + TRUNCATION_BIAS));
        int iy = wrapScreen(static_cast<int>(py + TRUNCATION_BIAS));
        r.pathX[k] = ix;
        r.pathY[k] = iy;
        j = (j + 1) % HISTORY_SIZE;
        if (r.kolf == 0) {
            int n = (shipX - ix) * (shipX - ix) + (shipY - iy) * (shipY - iy);
            if (static_cast<int>(std::sqrt(static_cast<double>(n))) < collisionDistance(r)) {
                r.kolf = 1;
                r.kolt = k + 1;
            }
        }
    }
}

namespace {

constexpr int PATH_ROUNDS = PATH_LENGTH / HISTORY_SIZE;

// v mod SCREEN_SIZE in 0..SCREEN_SIZE-1, also for negative v.
int screenModulo(int v) { return ((v % SCREEN_SIZE) + SCREEN_SIZE) % SCREEN_SIZE; }

// The rounds of a whole-number path in which one axis comes near the ship.  Round r's
// points lie, before wrapping, in [lo + r * step, hi + r * step + 1] (the + 1 for the
// biased truncation of negative values); they can meet the window [low, high] of screen
// coordinates near the ship only when (start + r * step) mod 1024 < length, a sweep
// that advances by step a round and that findRound jumps along.
struct AxisSweep {
    int start;    // 0..1023
    int step;     // 0..1023: a falling axis is swept mirrored
    int length;   // > 1023: every round
};

// The sweep of points ring[0..7] + r * step against the window [low, high], which holds
// at least one screen coordinate.
AxisSweep sweepOf(const int *ring, int step, int low, int high)
{
    int lo = ring[0], hi = ring[0];
    for (int s = 1; s < HISTORY_SIZE; ++s) {
        lo = std::min(lo, ring[s]);
        hi = std::max(hi, ring[s]);
    }
    int width = hi - lo + 1;
    AxisSweep sweep{screenModulo(lo - low + width), step, high - low + width + 1};
    if (step < 0) {
        // (length - 1 - d) mod 1024 is below length exactly when d is.
        sweep.start = screenModulo(sweep.length - 1 - sweep.start);
        sweep.step = -step;
    }
    sweep.step %= SCREEN_SIZE;
    return sweep;
}

// The first round from `round` on in which the axis can be near, or PATH_ROUNDS.
int findRound(const AxisSweep &a, int round)
{
    if (a.length >= SCREEN_SIZE)
        return round;
    while (round < PATH_ROUNDS) {
        int d = (a.start + round * a.step) % SCREEN_SIZE;
        if (d < a.length)
            return round;
        if (a.step == 0)
            return PATH_ROUNDS;
        round += (SCREEN_SIZE - d + a.step - 1) / a.step;   // to the next wrap of the screen
    }
    return PATH_ROUNDS;
}

} // namespace

// Whole numbers add up exactly in doubles, so the accumulated position after k + 1
// steps is the start plus whole rounds of the ring plus a partial sum, and the biased
// truncation of a whole number p is p itself, or p + 1 when p is negative.  So the path
// is kept as its first round (ringX, ringY, unwrapped) and the step of one round, and
// pathPointX/pathPointY compute any point from them: nothing is written per point.
// The collision test "integer part of sqrt(n) below c" is "n below c * c" for whole n
// and c >= 1, since the square root is correctly rounded, and needs the point within c
// of the ship on both axes.  The search leaps from round to round where each axis in
// turn can be that near (AxisSweep), tests the points of a round where both can, and
// stops at the first hit: the first in path order, as rounds are taken in order.
void replayPathWhole(GameObject &r, int shipX, int shipY)
{
    int sumX = 0, sumY = 0;
    for (int s = 0; s < HISTORY_SIZE; ++s) {
        int j = (r.historyIndex + s) % HISTORY_SIZE;
        sumX += static_cast<int>(r.dxHistory[j]);
        sumY += static_cast<int>(r.dyHistory[j]);
        r.ringX[s] = static_cast<int>(r.x) + sumX;
        r.ringY[s] = static_cast<int>(r.y) + sumY;
    }
    r.stepX = sumX;
    r.stepY = sumY;
    r.pathForm = PATH_RING;

    // Points differ from the ship by less than 1024 on each axis, so a reach beyond
    // 2048 takes every point, and squares stay far inside int.
    const int c = std::min(collisionDistance(r), 2048);
    if (r.kolf != 0 || c < 1)
        return;
    const int reach = c * c;
    const int lowX = std::max(shipX - c + 1, 0), highX = std::min(shipX + c - 1, SCREEN_SIZE - 1);
    const int lowY = std::max(shipY - c + 1, 0), highY = std::min(shipY + c - 1, SCREEN_SIZE - 1);
    if (lowX > highX || lowY > highY)
        return;   // the ship is too far off the screen for any point
    const AxisSweep alongX = sweepOf(r.ringX, sumX, lowX, highX);
    const AxisSweep alongY = sweepOf(r.ringY, sumY, lowY, highY);
    // A path that does not move over a round repeats its first round for ever.
    const int rounds = sumX == 0 && sumY == 0 ? 1 : PATH_ROUNDS;

    int round = 0;
    while (round < rounds) {
        round = findRound(alongX, round);
        if (round >= rounds)
            return;
        int nearY = findRound(alongY, round);
        if (nearY != round) {
            round = nearY;
            continue;
        }
        for (int s = 0; s < HISTORY_SIZE; ++s) {
            int dx = shipX - wrapPathCoordinate(r.ringX[s] + round * sumX);
            int dy = shipY - wrapPathCoordinate(r.ringY[s] + round * sumY);
            if (dx * dx + dy * dy < reach) {
                r.kolf = 1;
                r.kolt = round * HISTORY_SIZE + s + 1;
                return;
            }
        }
        ++round;
    }
}

namespace {

// Predicts r's path, by the whole-number replay whenever it gives the same result.
void predictOne(GameObject &r, int shipX, int shipY)
{
    if (hasWholeRing(r))
        replayPathWhole(r, shipX, shipY);
    else
        replayPathPlain(r, shipX, shipY);
}

} // namespace

// Called by decideActions at the start of each decision cycle, after trackObjects.
// Reads objectTable; sets ownShotCount and writes fireLock, kolf, kolt and the path
// of its records.  Without a ship it changes nothing but ownShotCount, which is 0.  Own
// shots are new, unmatched shots at the muzzle point and get fireLock 42; asteroids and
// the UFO have their fire lock counted down and their paths predicted; ships and shots
// get no path.  Under the listing trace bit it writes one line per record whose path
// meets the ship.
void predictPaths()
{
    int shipX = -1;
    int shipY = -1;
    double muzzleX = 0.0;
    double muzzleY = 0.0;
    for (int i = 0; i < MAX_OBJECTS && objectTable[i].tag != 0; ++i) {
        const GameObject &s = objectTable[i];
        if (s.tag == TAG_SHIP) {
            int newest = (s.historyIndex + HISTORY_SIZE - 1) % HISTORY_SIZE;
            shipX = static_cast<int>(s.x);
            shipY = static_cast<int>(s.y);
            muzzleX = s.dxHistory[newest] * MUZZLE_FACTOR;
            muzzleY = s.dyHistory[newest] * MUZZLE_FACTOR;
            break;
        }
    }

    ownShotCount = 0;
    if (shipX < 0 || shipY < 0)
        return;

    for (int i = 0; i < MAX_OBJECTS && objectTable[i].tag != 0; ++i) {
        GameObject &r = objectTable[i];
        if (r.tag == TAG_SHOT) {
            double ex = r.x - shipX - muzzleX;
            double ey = r.y - shipY - muzzleY;
            if (ex * ex + ey * ey < OWN_SHOT_LIMIT && r.historyCount == 0) {
                r.fireLock = OWN_SHOT_MARK;
                ++ownShotCount;
            }
        } else if (isTargetKind(r.tag)) {
            if (r.fireLock > 0)
                --r.fireLock;
            predictOne(r, shipX, shipY);
        }
        if (r.kolf != 0 && tracing(TRACE_LISTING))
            std::fprintf(traceFile, "(%d) %4.4s kolf=%d kolt=%d \n", i + 1,
                         reinterpret_cast<const char *>(&r.tag), r.kolf, r.kolt);
    }
}
