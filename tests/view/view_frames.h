// view_frames.h -- frames and recordings built by hand for the viewer's tests
//
// ListBuilder assembles one 1026-byte frame word by word, the way the game lays out a
// display list; DemoRun is a short scripted run (asteroids drifting, the ship turning
// and firing, a UFO, the score) that the golden picture and the browser test share.
#pragma once

#include "run.h"

#include <cstdint>
#include <string>
#include <vector>

class ListBuilder {
public:
    // Word 0 jumps to word 1; frame number 1.
    ListBuilder();

    ListBuilder &labs(int x, int y, int scale);
    ListBuilder &vctr(int op, int dx, int dy, int brightness);
    ListBuilder &svec(int scale, int dx, int dy, int brightness);
    ListBuilder &jsrl(int address);
    ListBuilder &jmpl(int word);
    ListBuilder &halt();
    ListBuilder &raw(std::uint16_t word);
    ListBuilder &at(int word);
    ListBuilder &frameNumber(int n);

    // Objects as the game draws them, each after its own LABS.
    ListBuilder &asteroid(int x, int y, int scale, int shape);   // shape 1..4
    ListBuilder &ufo(int x, int y, int scale);
    ListBuilder &shot(int x, int y);
    ListBuilder &ship(int x, int y, int fx, int fy);             // facing (fx, fy) in eighths at scale 0
    ListBuilder &digits(int x, int y, const char *text);         // digits and blanks, scale 1

    const RunFrame &frame() const { return frame_; }
    RunFrame &frame() { return frame_; }

private:
    void put(std::uint16_t word);
    RunFrame frame_;
    int next_ = 1;
};

// A recording file's bytes for the frames (status fields as they stand in each frame).
std::string recordingBytes(const std::vector<RunFrame> &frames, std::uint32_t seed);

// The demo run: `count` frames with the status a server would record.
std::vector<RunFrame> demoRun(int count);
