// predict.cpp -- path prediction: 1024 frames ahead, collisions with the ship, own shots
#include "track/predict.h"
#include "decode/objects.h"
#include "trace/trace.h"

#include <cmath>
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

// Replays r's motion ring from its present position for PATH_LENGTH frames into pathX
// and pathY, and marks the first point within its collision distance of the ship in
// kolf and kolt (unless kolf is already set).
void predictOne(GameObject &r, int shipX, int shipY)
{
    double px = r.x;
    double py = r.y;
    int j = r.historyIndex;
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

} // namespace

// Called by decideActions at the start of each decision cycle, after trackObjects.
// Reads objectTable; sets ownShotCount and writes fireLock, kolf, kolt, pathX and pathY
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
