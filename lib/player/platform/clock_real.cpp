// clock_real.cpp -- the real clock: time runs at its own speed
#include "platform/clock_rate.h"

const int platClockRate = 1;
const int platWaitRate = 1;
