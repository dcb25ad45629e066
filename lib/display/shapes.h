// shapes.h -- where the viewer gets the drawing subroutines of the vector ROM
#pragma once

#include "display/picture.h"

// Subroutine addresses that make objects for the player: asteroid shapes 1 to 4, the UFO.
constexpr int SUB_ASTEROID_1 = 0x8F3;
constexpr int SUB_ASTEROID_2 = 0x8FF;
constexpr int SUB_ASTEROID_3 = 0x90D;
constexpr int SUB_ASTEROID_4 = 0x91A;
constexpr int SUB_UFO = 0x929;

inline bool isAsteroidShape(int address)
{
    return address == SUB_ASTEROID_1 || address == SUB_ASTEROID_2 || address == SUB_ASTEROID_3 ||
           address == SUB_ASTEROID_4;
}

// The game server's own shapes (server/game/shapes.h) for every subroutine it calls:
// asteroids, UFO, characters, explosions, the reserve ship, the copyright line.
SubroutineShapes gameShapes();
