// view_frames.h -- frames and recordings built by hand for the viewer's tests
//
// Frames are assembled with the display-list assembler of the player's tests; demoRun is a short scripted run (asteroids drifting, the ship turning
// and firing, a UFO, the score) that the golden picture and the browser test share.
#pragma once

#include "display/run.h"
#include "support/dvg.h"

#include <cstdint>
#include <string>
#include <vector>

// The frame a DisplayList holds, with no status.
display::RunFrame frameOf(const DisplayList &list);

// The ship as a closed outline whose first two vectors are the ones the player reads
// (opcode 6, brightness 12, the first ending at the nose); facing (fx, fy) in eighths.
DisplayList &shipOutline(DisplayList &list, int x, int y, int fx, int fy);

// Digits and blanks at scale 1, as the score is drawn.
DisplayList &digits(DisplayList &list, int x, int y, const char *text);

// A recording file's bytes for the frames (status fields as they stand in each frame).
std::string recordingBytes(const std::vector<display::RunFrame> &frames, std::uint32_t seed);

// The demo run: `count` frames with the status a server would record.
std::vector<display::RunFrame> demoRun(int count);
