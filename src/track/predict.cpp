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
constexpr int OWN_SHOT_MARK = 42;             // fireLock of a shot seen leaving the ship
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

// Whole numbers add up exactly in doubles, so the accumulated position after k + 1
// steps is the start plus whole rounds of the ring plus a partial sum, and the biased
// truncation of a whole number p is p itself, or p + 1 when p is negative.  So the path
// is kept as its first round (ringX, ringY, unwrapped) and the step of one round, and
// pathPointX/pathPointY compute any point from them: nothing is written per point.
// The collision test "integer part of sqrt(n) below c" is "n below c * c" for whole n
// and c >= 1, since the square root is correctly rounded; it walks the rounds in order
// and stops at the first hit, and a round is only tested point by point when one of its
// points lies within c of the ship on both axes.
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
    // A path that does not move over a round repeats its first round for ever.
    const int rounds = sumX == 0 && sumY == 0 ? 1 : PATH_LENGTH / HISTORY_SIZE;
    int ringX[HISTORY_SIZE], ringY[HISTORY_SIZE];
    for (int s = 0; s < HISTORY_SIZE; ++s) {
        ringX[s] = r.ringX[s];
        ringY[s] = r.ringY[s];
    }
    for (int round = 0; round < rounds; ++round) {
        int pointX[HISTORY_SIZE], pointY[HISTORY_SIZE];
        int near = 0;
        for (int s = 0; s < HISTORY_SIZE; ++s) {
            int ix = wrapPathCoordinate(ringX[s] + round * sumX);
            int iy = wrapPathCoordinate(ringY[s] + round * sumY);
            pointX[s] = ix;
            pointY[s] = iy;
            near |= (std::abs(shipX - ix) < c) & (std::abs(shipY - iy) < c);
        }
        if (!near)
            continue;
        for (int s = 0; s < HISTORY_SIZE; ++s) {
            int dx = shipX - pointX[s], dy = shipY - pointY[s];
            if (dx * dx + dy * dy < reach) {
                r.kolf = 1;
                r.kolt = round * HISTORY_SIZE + s + 1;
                return;
            }
        }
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
