// analysis.h -- what the player's own code made of each frame, for the viewer and the live view
//
// The viewer feeds every frame of a run through playFrame(), the player's cycle from
// decoding to the assembled keys, in file order from the first frame, so that tracking
// and the fire locks see the history they saw in play.  After each frame it copies what
// the overlays show out of the player's globals.  The one part of the pictures that runs
// the player: the game server links it only for its live view (--watch).
#pragma once

#include "display/view.h"

#include <cstdint>

namespace analysis {

// Runs the player's cycle on one packet (FRAME_SIZE bytes) and copies its results into
// view, with path points up to pathFrames frames ahead.  The player starts a run with
// startQuietPlayer (cycle/cycle.h).
void analyseFrame(const unsigned char *packet, int pathFrames, display::FrameView &view);

// The ObjectKind of an object tag.
int kindOfTag(std::int32_t tag);

}  // namespace analysis
