// scene.h -- what one frame shows, read from its display list: the ace's only input
//
// The ace reads a frame the way the arcade's monitor would show it: every LABS followed by
// what is drawn there.  Asteroids, explosions and the saucer are known by the vector ROM
// subroutine they call, shots by their dot, the ship by the pair of opcode-6 vectors whose
// first ends at its nose, the ship's debris by its opcode-7 pieces.  Positions are screen
// units (x 0..1023, y 128..895), as the frame carries them.
#pragma once

#include "game/game.h"

namespace ace {

constexpr int SCENE_MAX_ROCKS = game::MAX_ASTEROIDS;
constexpr int SCENE_MAX_SHOTS = game::MAX_SHIP_SHOTS + game::MAX_SAUCER_SHOTS;

struct SceneRock {
    int x, y;
    int size;        // AsteroidSize
};

struct SceneShot {
    int x, y;
};

// The rocks and shots past their counts are not written by readScene: read only the first
// rockCount and shotCount.  They come last, so that what the reader clears is one short run.
struct Scene {
    bool valid;              // a frame of the right size whose list the walk could read
    int frameNumber;         // the frame's own number, 0..255
    int rockCount;
    int explosionCount;      // asteroid explosions (they count on the field)
    int shotCount;
    bool saucer;             // a saucer flying
    bool saucerSmall;
    int saucerX, saucerY;
    bool ship;               // the ship in play, drawn
    int shipX, shipY;
    int noseX, noseY;        // the drawn nose from the ship's centre, quarter units
    bool debris;             // the ship's debris
    bool playerText;         // "PLAYER 1"
    bool gameOver;           // "GAME OVER"
    int score;               // the current game's score as the digits show it
    int ships;               // reserve ships drawn, the one in play included
    SceneRock rocks[SCENE_MAX_ROCKS];
    SceneShot shots[SCENE_MAX_SHOTS];
};

// Reads one frame of `length` bytes into *scene.  A frame of another length, or one
// whose list cannot be walked, leaves scene->valid false.  Any bytes at all are safe.
void readScene(const unsigned char *frame, int length, Scene *scene);

}  // namespace ace
