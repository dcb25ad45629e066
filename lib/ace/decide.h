// decide.h -- the choice of action: the keys of the next request from what the ace follows
//
// Every frame, in this order: what will hit the ship (each asteroid's and the saucer's
// course against the ship's coasting course, the saucer's shots one frame ahead), what
// our shots in flight already take, a step out of a saucer's shot's way with thrust, a
// jump to hyperspace when no step saves the ship and something hits it next frame that no
// shot of ours takes first, then the aim: the saucer first (the small one before the
// large), then whatever threatens the ship, then the asteroid met soonest (a frame of
// turning weighing half a frame, but none while the ship waits for a shot); back to the
// middle with thrust while no saucer is there; fire when no turn is needed (turning for the
// next target in the same frame), else turn towards the meeting and fire on the way at
// anything a shot meets.
#pragma once

#include "ace/rules.h"
#include "ace/scene.h"
#include "ace/track.h"
#include "game/game.h"

namespace ace {

// Where the ship waits between its moves (eighths): straight below where ships appear,
// 128 units above the bottom edge, where half of each wave's asteroids come in (the other
// half at the side edges).  On the wrapping field every other place is like any other;
// from here a wave's shots fly a little less far than from the middle.
constexpr int HOME_X = game::SHIP_START_X;
constexpr int HOME_Y = 128 * 8;

// The target the last frame's aim chose, where it is expected in this frame: searched
// first, its meeting bounds the search for every other (a choice that holds from frame
// to frame is found at once).  chooseKeys() reads and rewrites it.
struct AimHint {
    bool valid = false;
    bool saucer = false;
    int x = 0, y = 0;   // eighths
};

// The key bits (KEY_* of wire/wire.h) of the next request.  Called by AcePlayer::play()
// once a frame, after followObjects() has brought tr up to this frame; reads tr, whether
// the scene shows the ship, `lastKeys` (the request that drove this frame: FIRE needs a
// release between shots) and `clock` (the frame's number on the run's clock, for the life
// of a shot fired now).  Brings *course, the ship's coasting course kept from frame to
// frame, up to this frame.  No keys while the ship is not in play.
int chooseKeys(const AceTracks &tr, const Scene &s, int lastKeys, long long clock, AimHint *hint, ShipPath *course);

}  // namespace ace
