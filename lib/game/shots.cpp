// shots.cpp -- shots of the ship and the saucer: leaving, flying, running out
#include "game/rules.h"

#include <algorithm>

namespace game {

namespace {

void move(Shot *shots, int n)
{
    for (int i = 0; i < n; ++i) {
        Shot &s = shots[i];
        if (!s.used)
            continue;
        s.x = wrapX(s.x + s.vx);
        s.y = wrapY(s.y + s.vy);
    }
}

void age(Shot *shots, int n)
{
    for (int i = 0; i < n; ++i)
        if (shots[i].used && --shots[i].timer == 0)
            shots[i].used = false;
}

} // namespace

// fireShot: a new shot in direction dir from a shooter at (x, y) moving (vx, vy) eighths
// per frame: half the direction component faster, half and a quarter of a component
// ahead.  It moves once more in this frame with the others.  False when all slots of
// the shooter are taken.
bool fireShot(Shot *shots, int n, int dir, int x, int y, int vx, int vy)
{
    for (int i = 0; i < n; ++i) {
        Shot &s = shots[i];
        if (s.used)
            continue;
        int cx = cosOf(dir);
        int cy = sinOf(dir);
        s.used = true;
        s.vx = std::clamp(vx + cx / 2, -SHOT_MAX_SPEED, SHOT_MAX_SPEED);
        s.vy = std::clamp(vy + cy / 2, -SHOT_MAX_SPEED, SHOT_MAX_SPEED);
        s.x = wrapX(x + cx / 2 + cx / 4);
        s.y = wrapY(y + cy / 2 + cy / 4);
        s.timer = SHOT_TIMER;
        return true;
    }
    return false;
}

// ageShots: before anything fires in a frame.  Shot timers run down every fourth frame
// and a shot whose timer ends is gone (its slot free for this frame's fire), so a shot is
// drawn for 69 to 72 frames, by the frame it was fired in.
void ageShots(Game &g)
{
    if (!fourthFrame(g))
        return;
    age(g.shipShots, MAX_SHIP_SHOTS);
    age(g.saucerShots, MAX_SAUCER_SHOTS);
}

// moveShots: the move step of the frame for every shot, the new ones included.
void moveShots(Game &g)
{
    move(g.shipShots, MAX_SHIP_SHOTS);
    move(g.saucerShots, MAX_SAUCER_SHOTS);
}

}  // namespace game
