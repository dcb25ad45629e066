// aim.cpp -- aiming, fire control and ShotTab (to be written)
#include "decide/aim.h"

ShotTabEntry ShotTab[SHOT_DIRECTIONS];

void computeShotTab() {}

void aimAndFire() {}
