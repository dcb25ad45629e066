// decide.h -- the decision cycle: prediction, target, aim, hyperspace and thrust
#pragma once

// Decision flags: cleared before every decision cycle, set to 1 by the decisions.
extern int turnLeft;
extern int turnRight;
extern int wantFire;
extern int wantThrust;
extern int wantHyperspace;

// Clears the five decision flags; the cycle does so before every decision.
void clearDecisions();

// The decision flags as AstKeys bits (KEY_LEFT, KEY_RIGHT, KEY_FIRE, KEY_THRUST,
// KEY_HYPERSPACE); the cycle sends them for a frame with a ship, the viewer shows them.
int decisionKeys();

// Runs predictPaths, selectTarget, aimAndFire and decideHyperspaceAndThrust; its only
// results are the decision flags and fields of objectTable.
void decideActions();

// Hyperspace when a shot or an impact is imminent, otherwise thrust towards the middle.
void decideHyperspaceAndThrust();
