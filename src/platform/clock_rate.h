// clock_rate.h -- how fast the operating-system back ends let time run
//
// The shipped player runs on the real clock (clock_real.cpp, rate 1).  The test build
// links clock_fast.cpp instead, so that a ten-minute run passes in a few seconds: every
// clock reading, sleep and wait time-out of the back end is scaled by the rate.
#pragma once

extern const int platClockRate;
