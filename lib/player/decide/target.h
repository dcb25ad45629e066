// target.h -- target selection: the ship, every object's distance and turn cost, one target
#pragma once

#include "decode/objects.h"

// The ship's record in objectTable, or null; set in every decision cycle.
extern GameObject *ship;

// The chosen target in objectTable, or null.
extern GameObject *target;

// The ship's heading minus the direction from the ship's present position to r's
// predicted position ahead + 1 frames on, in degrees, brought into -180..180 by one
// addition or subtraction of 360.  Target selection and aiming both steer by it.
double headingErrorTo(const GameObject &r, int ahead);

// Locates the ship, measures distance and turnCost of every record and picks a target.
void selectTarget();
