// platform_clock.cpp -- the cycle's clock read from the platform (real, fast or fake)
#include "platform/platform.h"
#include "run/clock.h"

std::uint32_t clockSeconds() { return platCalendarSeconds(); }

void clockTimeOfDay(int *second, int *millisecond) { platSystemTime(second, millisecond); }
