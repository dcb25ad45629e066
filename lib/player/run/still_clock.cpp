// still_clock.cpp -- the clock of programs whose frames have no time of their own
//
// The arena plays the game model in lock step, the viewer and the live view replay
// frames; none of them traces or times a run, so their clock stands at zero.
#include "run/clock.h"

std::uint32_t clockSeconds() { return 0; }

void clockTimeOfDay(int *second, int *millisecond)
{
    *second = 0;
    *millisecond = 0;
}
