// rules.cpp -- the ace's one table from the rules: a shot's start and velocity for each direction
#include "ace/rules.h"

namespace ace {

using game::SHOT_MAX_SPEED, game::cosOf, game::sinOf;

// Made once at start-up; shotStart() reads it.
ShotTable::ShotTable()
{
    for (int d = 0; d < 256; ++d) {
        int cx = cosOf(d), cy = sinOf(d);
        vx[d] = std::clamp(cx / 2, -SHOT_MAX_SPEED, SHOT_MAX_SPEED);
        vy[d] = std::clamp(cy / 2, -SHOT_MAX_SPEED, SHOT_MAX_SPEED);
        dx[d] = cx / 2 + cx / 4 + vx[d];
        dy[d] = cy / 2 + cy / 4 + vy[d];
    }
}

const ShotTable SHOTS;

}  // namespace ace
