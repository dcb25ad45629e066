// track.h -- following objects: what the ace knows of each rock, the saucer, the shots and its ship
//
// Frame after frame, every asteroid and the saucer is followed down to the eighth of a
// screen unit and its whole-number velocity (the rules allow no other): per axis, for every
// velocity still possible, the interval of positions that every sight so far allows.  Shots
// are followed by their places, the ace's own from the frame they leave, the saucer's by
// the whole velocities every sight allows; the ship by its place and velocity (its own
// thrusts and the drag, by the rules) and its direction as the set of the 256 steps that
// fit everything drawn and done so far.
#pragma once

#include "ace/scene.h"

#include <bitset>
#include <cstdint>

namespace ace {

// One axis of a tracked object: for every whole-number velocity still possible (-31..31
// eighths per frame), the interval of positions (eighths, unwrapped near the last sight)
// that every sight so far allows.
struct AceAxis {
    static constexpr int SPEEDS = 63;   // -31..31
    std::uint64_t alive;                // bit v + 31: velocity v still fits
    int lo[SPEEDS], hi[SPEEDS];
};

struct AceTrack {
    int size;            // rocks: AsteroidSize; the saucer: 1 when small
    AceAxis ax, ay;
    double x, y;         // best estimate now, eighths
    double vx, vy;       // best estimate, eighths per frame
    double spread;       // eighths: how far the estimate may be off now
    double vspread;      // eighths per frame: how far the velocity may be off
    int seen;            // sights so far
    bool matched;
};

struct AceShot {
    double x, y;         // eighths
    double vx, vy;       // eighths per frame
    bool velocityKnown;
    bool mine;
    long long born;      // the frame of our clock it was first drawn in
    // The saucer's shots: the first drawn place (eighths, the unit's corner, unwrapped as the
    // shot goes round) and the whole velocities per axis that every sight since allows.
    int firstX, firstY;
    int vxLo, vxHi, vyLo, vyHi;
    int life;            // frames it is drawn for, when mine (else an upper bound)
    bool matched;
};

// Everything the ace follows from frame to frame.  followObjects() alone writes it.
struct AceTracks {
    int rockCount = 0;
    // The asteroids' tracks: this frame's are rocks[rockSide], the other side is where the
    // next frame's are made.
    AceTrack rocks[2][SCENE_MAX_ROCKS];
    int rockSide = 0;
    bool saucer = false;          // a saucer followed in the last frame
    AceTrack saucerTrack{};
    int shotCount = 0;
    AceShot shots[SCENE_MAX_SHOTS];

    bool shipSeen = false;        // the ship was drawn in the last frame
    bool shipWasAway = true;      // gone (debris, hyperspace, new game) since it was last seen
    bool shipExact = false;       // shipX/shipY are its exact position
    int shipX = 0, shipY = 0;     // eighths
    int shipVx = 0, shipVy = 0;   // 1/256 eighths per frame, from the thrust rules
    int lastX = 0, lastY = 0;     // the place a shot fired this frame left from (before the move)
    int lastVx = 0, lastVy = 0;   // and the velocity's high bytes it took
    int restX = 0, restY = 0;     // where it comes to rest if it coasts from here (eighths, not wrapped)
    int lowX = -1, lowY = -1;     // the low bytes a jump keeps
    std::bitset<256> dirs = std::bitset<256>{}.set();   // the directions that fit
};

// This frame's asteroid tracks, in the order of the frame's sights.
inline const AceTrack *currentRocks(const AceTracks &t) { return t.rocks[t.rockSide]; }

// Called by AcePlayer::play() once for every new frame, dt frames after the last one
// (1 unless frames were missed), with `keys` the request that drove this frame and `clock`
// the frame's number on the run's own clock.  Reads the scene; writes every field of *t:
// the ship first (the shots need its place and direction), then the asteroids, the
// saucer, and the shots (which need the saucer).  Any scene at all is safe.
void followObjects(AceTracks *t, const Scene &s, int dt, int keys, long long clock);

// The direction (0..255) in the middle of a set of fitting ones, going round from a gap;
// 0 for an empty set.  Called by AcePlayer's readers and by the choice of action.
int middleDirection(const std::bitset<256> &dirs);

}  // namespace ace
