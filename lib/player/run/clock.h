// clock.h -- the clock the player's cycle reads, supplied by the program that runs it
//
// The cycle itself touches no operating system: it reads the time through these two
// functions, and each program links the clock it plays on.  The player and the tests take
// the platform's clock (run/platform_clock.cpp: the real one, the fast one or the
// fake one); programs that play frames with no time of their own, the arena on the game
// model and the viewer and the live view on recorded frames, take the still clock
// (run/still_clock.cpp).
#pragma once

#include <cstdint>

// Calendar time in whole seconds; only differences are used (the run clock).
std::uint32_t clockSeconds();

// The time of day in UTC: second of the minute and millisecond, for the trace's stamps.
void clockTimeOfDay(int *second, int *millisecond);
