// clock_fast.cpp -- the test clock: time runs 200 times as fast, a ten-minute run takes three seconds
//
// A wait for a datagram keeps real time, unless a test of a lossy link asks for shorter
// silences with AST_TEST_WAIT_RATE=N (a second of silence then lasts 1/N s); such a test
// must cope with the requests a pause of the machine sends again.
#include "platform/clock_rate.h"

#include <cstdlib>

namespace {

int waitRateFromEnvironment()
{
    const char *text = std::getenv("AST_TEST_WAIT_RATE");
    if (text == nullptr)
        return 1;
    char *end = nullptr;
    long rate = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && rate >= 1 && rate <= 1000 ? static_cast<int>(rate) : 1;
}

} // namespace

const int platClockRate = 200;
const int platWaitRate = waitRateFromEnvironment();
