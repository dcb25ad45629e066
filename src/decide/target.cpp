// target.cpp -- target selection (to be written)
#include "decide/target.h"

GameObject *ship = nullptr;
GameObject *target = nullptr;

void selectTarget() {}
