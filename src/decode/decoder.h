// decoder.h -- the display-list decoder: one frame's display list into objectTable
#pragma once

// The current scale: the value of the last LABS decoded, also from an earlier frame.
extern int skal;

// The ring slot that the next ship facing sample takes.
extern int shipHistoryIndex;

// Checks the frame (1026 bytes), copies objectTable into previousTable, clears it and
// fills it from the display list; keeps the frame counters of objects.h.  An invalid
// frame changes nothing but the per-frame counts.
void decodeFrame(const unsigned char *packet);
