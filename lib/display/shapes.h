// shapes.h -- where the viewer gets the drawing subroutines of the vector ROM
#pragma once

#include "display/picture.h"
#include "game/shapes.h"

namespace display {

// The subroutines that make objects for the player: the asteroid shapes (the addresses of
// the vector ROM are game/shapes.h's).
inline bool isAsteroidShape(int address)
{
    for (int shape : ROM_ASTEROIDS)
        if (address == shape)
            return true;
    return false;
}

// The game server's own shapes (game/shapes.h) for every subroutine it calls:
// asteroids, UFO, characters, explosions, the reserve ship, and the copyright line,
// which places itself.
SubroutineShapes gameShapes();

}  // namespace display
