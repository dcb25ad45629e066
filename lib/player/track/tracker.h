// tracker.h -- object tracking: each object's match in the previous frame and its motion ring
#pragma once

// Matches every record of objectTable with previousTable and carries its motion ring
// and fire lock forward.  Runs once per cycle after the decoder; running it twice on
// the same pair of tables is harmless.
void trackObjects();
