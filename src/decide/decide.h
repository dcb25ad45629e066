// decide.h -- the decision cycle: prediction, target, aim, hyperspace and thrust
#pragma once

// Runs predictPaths, selectTarget, aimAndFire and decideHyperspaceAndThrust; its only
// results are the decision flags and fields of objectTable.
void decideActions();

// Hyperspace when a shot or an impact is imminent, otherwise thrust towards the middle.
void decideHyperspaceAndThrust();
