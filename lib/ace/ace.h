// ace.h -- the ace: a player of its own that reads frames and answers with keys
//
// One AcePlayer plays one run.  Each call reads a frame (readScene), follows every object
// from frame to frame down to the eighth of a screen unit and its whole-number velocity
// (the rules allow no other), follows its own ship's motion by the thrust rules, keeps the
// ship's direction as the set of the 256 steps that fit everything drawn and done so far,
// and decides the keys of the next request: shoot where a shot and its target meet, turn
// to the next such meeting, step out of a saucer's shot's way, jump to hyperspace when
// nothing else saves the ship, and go home after (halfway across, near the bottom edge).
// The saucer comes first, then whatever is on course for the ship, then the asteroid met
// soonest.  It keeps all its state in the object.
#pragma once

#include "ace/decide.h"
#include "ace/scene.h"
#include "ace/track.h"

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

class AcePlayer {
public:
    AcePlayer() = default;

    // Plays one frame of `length` bytes: returns the key bits (KEY_* of wire/wire.h) of the
    // next request.  A frame it cannot read leaves the keys as they were.
    int play(const unsigned char *frame, int length);

    const AceCounts &counts() const { return counts_; }

    // The direction the ace believes the ship faces (0..255), and whether only one fits.
    int direction() const { return middleDirection(tracks_.dirs); }
    bool directionKnown() const { return tracks_.dirs.count() == 1; }

    // What the last frame left the ace believing, for the tests: the ship's centre in
    // eighths (x 0..8191, y 0..6143).
    int shipX() const { return tracks_.shipX; }
    int shipY() const { return tracks_.shipY; }

    // Everything it follows, for the tests.
    const AceTracks &tracks() const { return tracks_; }

private:
    AceCounts counts_;
    Scene scene_{};
    bool started_ = false;
    int lastFrameNumber_ = 0;
    long long clock_ = 0;         // frames since the first, by their numbers
    int keys_ = 0;                // the keys of the last request (they drive this frame)
    int lastScoreShown_ = 0;      // the score's five digits in the last frame
    int scoreWraps_ = 0;          // times this game's score went past 99,990
    AceTracks tracks_;            // what it follows from frame to frame (track.h)
    AimHint hint_;                // the last frame's choice of target (decide.h)
    ShipPath course_;             // the ship's coasting course, followed from frame to frame (rules.h)
};

}  // namespace ace
