// shots.cpp -- shots of the ship and the saucer: leaving, flying, running out
#include "game/rules.h"

#include <algorithm>
#include <cstdlib>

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

// The direction whose components point the most nearly along (dx, dy): the smallest
// cross product among those pointing forward.  (The largest projection would not do: the
// whole-numbered table is flat near the axes, 127 for seven directions in a row.)
int directionTo(int dx, int dy)
{
    int best = 0;
    long long bestCross = -1;
    for (int d = 0; d < 256; ++d) {
        long long dot = static_cast<long long>(dx) * cosOf(d) + static_cast<long long>(dy) * sinOf(d);
        long long cross = std::llabs(static_cast<long long>(dx) * sinOf(d) - static_cast<long long>(dy) * cosOf(d));
        if (dot > 0 && (bestCross < 0 || cross < bestCross)) {
            best = d;
            bestCross = cross;
        }
    }
    return best;
}
