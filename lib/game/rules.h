// rules.h -- what the rule files of the game share with each other (not for the game's users)
//
// The state itself is the Game record of game.h; these are the steps of a frame and the
// helpers that more than one subject calls.  Each function is defined in the file of its
// subject, named in the section heading.  The files call one way: flow.cpp (the frame)
// calls the subjects, collisions calls ship, saucer and asteroids, ship calls saucer and
// shots, saucer calls shots, and all of them call common.cpp, which calls none.
#pragma once

#include "game/game.h"

namespace game {

// --- common.cpp: what the subjects share (with sinOf, cosOf, asteroidsOnField and
// directionTo of game.h) ---------------------------------------------------------------

int wrapX(int x);
int wrapY(int y);
GameStats &stats(Game &g);
bool evenFrame(const Game &g);
bool fourthFrame(const Game &g);

// The frame counter's low byte, which several rules beat to.
int frameCounter(const Game &g);

// A random byte from the game's shift register.
int randomByte(Game &g);

// True while the ship is on the screen in a game being played.
bool shipInPlay(const Game &g);

// Points to the current game; every crossing of a multiple of 10,000 gives a ship.
void addScore(Game &g, int points);

// --- ship.cpp ---------------------------------------------------------------------------

void runShipTimers(Game &g);
void shipFires(Game &g, bool firePressed);
void shipHyperspace(Game &g, int keys);
void steerShip(Game &g, int keys);
void moveShip(Game &g);
void placeShip(Game &g);
void killShip(Game &g);

// --- shots.cpp --------------------------------------------------------------------------

bool fireShot(Shot *shots, int n, int dir, int x, int y, int vx, int vy);
void ageShots(Game &g);
void moveShots(Game &g);

// --- asteroids.cpp: asteroids and waves -------------------------------------------------

void startWave(Game &g);
void breakAsteroid(Game &g, int index, bool byPlayer);
void moveAsteroids(Game &g);
void runWaveTimer(Game &g);

// --- saucer.cpp -------------------------------------------------------------------------

void runSaucer(Game &g);
void moveSaucer(Game &g);
void destroySaucer(Game &g, bool byPlayer);
void saucerCrashes(Game &g);
void removeSaucer(Game &g);

// --- collisions.cpp ---------------------------------------------------------------------

void collideAll(Game &g);

}  // namespace game
