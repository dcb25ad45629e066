// decide.cpp -- the decision cycle (to be written)
#include "decide/decide.h"

void decideActions() {}

void decideHyperspaceAndThrust() {}
