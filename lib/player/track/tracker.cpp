// tracker.cpp -- object tracking: each object's match in the previous frame and its motion ring
#include "track/tracker.h"
#include "decode/objects.h"

#include <cmath>

namespace {

constexpr double MATCH_LIMIT = 9.5;     // farthest an object moves in one frame, inclusive
constexpr double SEARCH_START = 1e10;   // best distance before any candidate

// The screen is 1024 units wide and high; shots wrap vertically at 768 and, unlike every
// other object, are caught crossing the edge only up to 731.5 units of jump downward.
constexpr double EDGE_LIMIT = 1014.5;
constexpr double EDGE_PERIOD = 1024.0;
constexpr double SHOT_EDGE_LIMIT_UP = 731.5;
constexpr double SHOT_EDGE_LIMIT_DOWN = -758.5;
constexpr double SHOT_EDGE_PERIOD = 768.0;

// A difference of nearly a whole screen is a short move across the edge.
double correctAcrossEdge(double d, double above, double below, double period)
{
    if (d > above)
        d -= period;
    if (d < below)
        d += period;
    return d;
}

// The candidate a pass took, with the displacement from it to the current record.
struct Match {
    const GameObject *previous;
    double dx;
    double dy;
};

// Walks previousTable for the record of r's tag nearest to r within MATCH_LIMIT; the
// earlier record wins a tie.  With acrossEdge, the differences are first corrected for
// an edge crossing.  Reads previousTable only.
Match nearestPrevious(const GameObject &r, bool acrossEdge)
{
    Match best{nullptr, 0.0, 0.0};
    double bestDistance = SEARCH_START;
    for (int i = 0; i < MAX_OBJECTS && previousTable[i].tag != 0; ++i) {
        const GameObject &p = previousTable[i];
        if (p.tag != r.tag)
            continue;
        double dx = r.x - p.x;
        double dy = r.y - p.y;
        if (acrossEdge) {
            dx = correctAcrossEdge(dx, EDGE_LIMIT, -EDGE_LIMIT, EDGE_PERIOD);
            if (r.tag == TAG_SHOT)
                dy = correctAcrossEdge(dy, SHOT_EDGE_LIMIT_UP, SHOT_EDGE_LIMIT_DOWN, SHOT_EDGE_PERIOD);
            else
                dy = correctAcrossEdge(dy, EDGE_LIMIT, -EDGE_LIMIT, EDGE_PERIOD);
        }
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < bestDistance && d <= MATCH_LIMIT) {
            bestDistance = d;
            best = Match{&p, dx, dy};
        }
    }
    return best;
}

} // namespace

// Called by playFrame once per cycle, after decodeFrame, also when the frame was
// invalid and objectTable was not rebuilt.  Reads previousTable; writes historyCount,
// historyIndex, fireLock and the two rings of every matched record of objectTable, and
// nothing else.  An unmatched record keeps what the decoder wrote (no samples, no lock).
// The new state depends only on the matched previous record and the displacement, so a
// second call on the same tables gives the same rings and restores the carried fireLock.
void trackObjects()
{
    for (int i = 0; i < MAX_OBJECTS && objectTable[i].tag != 0; ++i) {
        GameObject &r = objectTable[i];
        if (r.tag == TAG_SHIP)
            continue;  // the decoder keeps the ship's facing vectors in its ring

        Match m = nearestPrevious(r, false);
        if (m.previous == nullptr)
            m = nearestPrevious(r, true);
        if (m.previous == nullptr)
            continue;

        const GameObject &p = *m.previous;
        r.historyCount = p.historyCount;
        r.historyIndex = p.historyIndex;
        r.fireLock = p.fireLock;
        for (int s = 0; s < HISTORY_SIZE; ++s) {
            r.dxHistory[s] = p.dxHistory[s];
            r.dyHistory[s] = p.dyHistory[s];
        }
        r.dxHistory[r.historyIndex] = m.dx;
        r.dyHistory[r.historyIndex] = m.dy;
        if (r.historyCount < HISTORY_SIZE)
            ++r.historyCount;
        r.historyIndex = (r.historyIndex + 1) % HISTORY_SIZE;
    }
}
