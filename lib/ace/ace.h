// ace.h -- the ace: a player of its own that reads frames and answers with keys
//
// One AcePlayer plays one run.  Each call reads a frame (readScene), follows every object
// from frame to frame down to the eighth of a screen unit and its whole-number velocity
// (the rules allow no other), keeps the ship's direction as the set of the 256 steps that
// fit everything drawn and done so far, and decides the keys of the next request: shoot
// where a shot and its target meet, turn to the next such meeting, jump to hyperspace when
// nothing else saves the ship.  The saucer comes first, then whatever is on course for the
// ship, then the asteroid met soonest.  It keeps all its state in the object.
#pragma once

#include "ace/scene.h"

#include <bitset>
#include <cstdint>

namespace ace {

// What a run of the ace counted, for its report.
struct AceCounts {
    long long frames = 0;        // frames of the right size read
    long long framesMissed = 0;  // frames whose number did not follow the one before
    long long badFrames = 0;     // frames whose list could not be read
    long long shotsFired = 0;    // FIRE pressed with the ship in play
    long long hyperspace = 0;    // jumps started
    int bestScore = 0;           // the best score of a game, from the digits the frames showed
};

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
    int life;            // frames it is drawn for, when mine (else an upper bound)
    bool matched;
};

// How far ahead the decision follows a target: the longest turn and the longest flight.
constexpr int ACE_PATH_FRAMES = 118;
struct AceCourse;   // a target's course for the frames ahead (ace.cpp)

class AcePlayer {
public:
    AcePlayer();

    // Plays one frame of `length` bytes: returns the key bits (KEY_* of wire/wire.h) of the
    // next request.  A frame it cannot read leaves the keys as they were.
    int play(const unsigned char *frame, int length);

    const AceCounts &counts() const { return counts_; }

    // The direction the ace believes the ship faces (0..255), and whether only one fits.
    int direction() const;
    bool directionKnown() const { return dirs_.count() == 1; }

    // What the last frame left the ace believing, for the tests: the ship's centre in
    // eighths (x 0..8191, y 0..6143).
    int shipX() const { return shipX_; }
    int shipY() const { return shipY_; }

private:
    void track(const Scene &s, int dt);
    void trackRocks(const Scene &s, int dt);
    void trackSaucer(const Scene &s, int dt);
    void trackShots(const Scene &s, int dt);
    void trackShip(const Scene &s, int dt);
    int decide(const Scene &s);
    void earliestMeeting(const AceCourse &c, int px, int py, int dir, bool fireNow, int *hit, int *turns,
                         int *turnSign) const;

    AceCounts counts_;
    Scene scene_{};
    bool started_ = false;
    int lastFrameNumber_ = 0;
    long long clock_ = 0;         // frames since the first, by their numbers
    int keys_ = 0;                // the keys of the last request (they drive this frame)
    int lastScoreShown_ = 0;      // the score's five digits in the last frame
    int scoreWraps_ = 0;          // times this game's score went past 99,990

    int rockCount_ = 0;
    // The asteroids' tracks: this frame's are rockTracks_[rockSide_], the other side is
    // where the next frame's are made.
    AceTrack rockTracks_[2][SCENE_MAX_ROCKS];
    int rockSide_ = 0;
    bool saucer_ = false;
    AceTrack saucerTrack_{};
    int shotCount_ = 0;
    AceShot shots_[SCENE_MAX_SHOTS];

    bool shipSeen_ = false;       // the ship was drawn in the last frame
    bool shipWasAway_ = true;     // gone (debris, hyperspace, new game) since it was last seen
    bool shipExact_ = false;      // shipX_/shipY_ are its exact position
    int shipX_ = 0, shipY_ = 0;   // eighths
    int lowX_ = -1, lowY_ = -1;   // the low bytes a jump keeps
    std::bitset<256> dirs_;       // the directions that fit
};

}  // namespace ace
