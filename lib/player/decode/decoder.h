// decoder.h -- the display-list decoder: one frame's display list into objectTable
#pragma once

// The current scale: the value of the last LABS decoded, also from an earlier frame.
extern int skal;

// The ring slot that the next ship facing sample takes.
extern int shipHistoryIndex;

// Checks the frame (FRAME_SIZE bytes: the display list, frame number, spare byte), copies
// the records in use of objectTable into previousTable (without their stored path
// points), refills objectTable from cleared records and ends it with a tag of 0; keeps the
// frame counters of objects.h.  An invalid frame changes nothing but the per-frame counts
// and shipHistoryIndex.  Any bytes at all are safe: the walk ends once it has decoded more
// instructions than the list has words (jumps may loop), and a UFO keeps only the copies
// that still fit.
void decodeFrame(const unsigned char *packet);
