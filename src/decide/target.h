// target.h -- target selection: the ship, every object's distance and turn cost, one target
#pragma once

#include "decode/objects.h"

// The ship's record in objectTable, or null; set in every decision cycle.
extern GameObject *ship;

// The chosen target in objectTable, or null.
extern GameObject *target;

// Locates the ship, measures distance and turnCost of every record and picks a target.
void selectTarget();
