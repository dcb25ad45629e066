// aim.h -- the meeting search: where and when a shot the ace can fire meets a target
//
// A target's course is its place and velocity as the tracks estimate them, doubled to
// whole numbers (the estimates are whole or half eighths), so that its place in any frame
// ahead is exact.  The search walks the frames ahead and, for each, the turns and flight
// times that can bring a shot near the target's place then, and tests them with the rules'
// own collision test: the first meeting it finds is the frame the game will find.
#pragma once

#include "ace/rules.h"

#include <algorithm>
#include <cmath>

namespace ace {

// A target for the aim: where it is now and how it moves, and how sure that is.
struct AceTarget {
    double x, y, vx, vy;
    double spread, vspread;
    int radius;          // a shot against it, quarter units
    double cost;         // what hitting it is worth: lower is better
    int threat;          // frames until it hits the ship, 0 for never
    bool saucer;
    int index;
};

// A target's course for the frames ahead, m frames from now: its place (eighths, wrapped),
// and the radius a shot must come within there, shrunk by how unsure the place is.  The
// estimates are whole or half eighths, so twice them are whole numbers and every place is
// exact: the rounded middle of the estimate moved on m frames.
struct AceCourse {
    int x2, y2;       // twice the place now, plus one (eighths, not wrapped)
    int vx2, vy2;     // twice the velocity
    int s2, vs2;      // twice how unsure the place and the velocity are
    int radius;       // a shot against it, quarter units
    int end;          // the first frame it is gone (the saucer off its edge), else ACE_PATH_FRAMES
    double speed;     // eighths per frame

    int x(int m) const { return wrapNear((x2 + vx2 * m) >> 1, game::WORLD_W); }
    int y(int m) const { return wrapNear((y2 + vy2 * m) >> 1, game::WORLD_H); }
    int unsure(int m) const { return (s2 + vs2 * m) / 4; }   // quarter units
    int r(int m) const { return std::max(radius - 4 - unsure(m), radius / 3); }
};

// A target's course.  Called by the choice of action for every target, once a frame; reads
// only g (a saucer's course ends where it leaves at the edge it flies to).
AceCourse courseOf(const AceTarget &g);

// The most the distance along either axis between a target and something moving at
// (vx2, vy2) halves of an eighth a frame can shrink in a frame, in halves of an eighth:
// the step the frame-skipping walks of the choice of action take with framesApart().
inline int closing(const AceCourse &c, double vx2, double vy2)
{
    return ceilInt(std::max(std::fabs(vx2 - c.vx2), std::fabs(vy2 - c.vy2)));
}

// The earliest frame m (from 1, below *hit) in which a shot can meet the target on course
// c: the ship at (px, py) eighths, facing dir, turns |i| frames (left for i > 0), fires
// after k = max(|i|, firstShot) frames (firstShot 0 where a shot can leave at once, else
// the frames it must wait: a frame for FIRE to be let go, or until the first of four in
// flight is gone; the ship holds its direction until then), and the shot flies m - k
// frames; `clock` is the frame's number on the run's clock, for the shot's life.
// Called by the choice of action for each target, with *hit the best meeting so far (a
// bound that prunes the search).  On a meeting writes *hit = m, *turns = |i|, *turnSign
// (1 left, -1 right, 0 none) and *fireAfter = k; otherwise leaves all four.  Reads
// nothing else.
// A ship that moves (`ship` moving) fires from its coasting place after the turns, the
// shot taking its velocity: the search looks from the ship (the target's place less the
// ship's drift) and widens its windows by the drag's error.
void earliestMeeting(const AceCourse &c, int px, int py, int dir, int firstShot, long long clock, int *hit,
                     int *turns, int *turnSign, const ShipPath &ship, int *fireAfter);

}  // namespace ace
