// cycle.h -- one cycle of the player on one frame, from the display list to the keys
//
// The main loop, the arena, the viewer and the live view all play through playFrame:
// the same frames give the same keys and trace in every one of them.
#pragma once

// Steps 3 to 7 of the cycle on `frame` (FRAME_SIZE bytes: display list and frame
// number): decode, track, clear the flags, decide, assemble AstKeys.  Writes objectTable,
// previousTable, the counters, the decision flags and AstKeys.  Keys leave only for a
// frame that drew the ship.
void playFrame(const unsigned char *frame);

// Everything a run leaves behind set back to its start-up value (tables, counters,
// decoder state, keys, flags), so that one process can play several games.
void resetPlayerState();

// A player started afresh without a trace file: resetPlayerState, the trace off,
// messages to standard error, ShotTab computed.  How the arena, the viewer's analysis,
// the live view and the tests start the player's cycle.
void startQuietPlayer();
