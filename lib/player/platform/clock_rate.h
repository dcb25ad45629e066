// clock_rate.h -- how fast the operating-system back ends let time run
//
// The shipped player runs on the real clock (clock_real.cpp, rate 1).  The test build
// links clock_fast.cpp instead, so that a ten-minute run passes in a few seconds: every
// clock reading and sleep of the back end is scaled by platClockRate.
//
// Waits for a datagram are scaled by platWaitRate alone, which is 1 on both clocks: the
// wait is for another process, and a machine that pauses the player (or its server) for
// a moment must not look like a silent server, whose request would then be sent twice.
#pragma once

extern const int platClockRate;
extern const int platWaitRate;
