// clock_fast.cpp -- the test clock: time runs 200 times as fast, a ten-minute run takes three seconds
#include "platform/clock_rate.h"

const int platClockRate = 200;
