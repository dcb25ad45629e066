// predict.h -- path prediction: 1024 frames ahead, collisions with the ship, own shots
#pragma once

// Shots recognised in this cycle as just leaving the ship's muzzle.
extern int ownShotCount;

// Marks own shots, counts fire locks down and predicts the paths of asteroids and the
// UFO with their collisions (kolf, kolt).  Nothing happens without a ship.
void predictPaths();
