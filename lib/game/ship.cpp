// ship.cpp -- the player's ship: fire, hyperspace, turn and thrust, movement, loss and return
#include "game/rules.h"

#include <algorithm>

namespace game {

namespace {

// Hyperspace landing: high bytes of the position, the low bytes are kept.
constexpr int LAND_X_MIN = 3, LAND_X_MAX = 28;
constexpr int LAND_Y_MIN = 3, LAND_Y_MAX = 20;
constexpr int LAND_Y_FOLD = 24;   // 24..31 become 4, 6 .. 18

// The box around the centre that must be free of asteroids (explosions included) and of
// the saucer before a ship appears: screen x and y 384..639.
constexpr int CENTRE_BOX_X_MIN = 384 * 8;
constexpr int CENTRE_BOX_X_END = 640 * 8;
constexpr int CENTRE_BOX_Y_MIN = (384 - 128) * 8;
constexpr int CENTRE_BOX_Y_END = (640 - 128) * 8;

bool inCentreBox(int x, int y)
{
    return x >= CENTRE_BOX_X_MIN && x < CENTRE_BOX_X_END && y >= CENTRE_BOX_Y_MIN && y < CENTRE_BOX_Y_END;
}

bool centreIsClear(const Game &g)
{
    for (const Asteroid &a : g.asteroids)
        if (a.used && inCentreBox(a.x, a.y))
            return false;
    return g.saucer.state == SaucerState::None || !inCentreBox(g.saucer.x, g.saucer.y);
}

// The jump ends: the ship lands somewhere random, or explodes there.
void land(Game &g)
{
    Ship &s = g.ship;
    s.state = ShipState::Alive;
    s.x = hyperspaceHighX(randomByte(g)) << 8 | (s.x & 0xFF);
    s.y = hyperspaceHighY(randomByte(g)) << 8 | (s.y & 0xFF);
    if ((randomByte(g) & 31) < hyperspaceFailChance(asteroidsOnField(g))) {
        stats(g).hyperspaceFailed += 1;
        g.events |= EVENT_HYPERSPACE_FAILED;
        killShip(g);
    } else {
        stats(g).hyperspaceSurvived += 1;
    }
}

} // namespace

int hyperspaceHighX(int random) { return std::clamp(random & 31, LAND_X_MIN, LAND_X_MAX); }

int hyperspaceHighY(int random)
{
    int hi = random & 31;
    if (hi >= LAND_Y_FOLD)
        hi = (hi - LAND_Y_FOLD) * 2 + 4;
    return std::clamp(hi, LAND_Y_MIN, LAND_Y_MAX);
}

// 8 in 32 up to 4 asteroids, one less for every two more, none from 19 on.
int hyperspaceFailChance(int count)
{
    if (count <= 4)
        return 8;
    return std::max(0, 8 - (count - 3) / 2);
}

void thrustOrDrag(int dir, bool thrust, int *vx, int *vy)
{
    if (thrust) {
        *vx = std::clamp(*vx + 2 * cosOf(dir), -SHIP_MAX_SPEED, SHIP_MAX_SPEED);
        *vy = std::clamp(*vy + 2 * sinOf(dir), -SHIP_MAX_SPEED, SHIP_MAX_SPEED);
    } else {
        *vx = dragged(*vx);
        *vy = dragged(*vy);
    }
}

// A ship at the centre, at rest, facing where the last one faced.
void placeShip(Game &g)
{
    g.ship.state = ShipState::Alive;
    g.ship.x = SHIP_START_X;
    g.ship.y = SHIP_START_Y;
    g.ship.vx = 0;
    g.ship.vy = 0;
    g.ship.timer = 0;
    g.ship.thrusting = false;
}

// The ship is lost: its debris stays where it was hit.  Called by the collisions and by
// a failed jump; writes the ship, the ship count and the game's statistics.
void killShip(Game &g)
{
    g.ship.state = ShipState::Exploding;
    g.ship.timer = SHIP_DEBRIS_FRAMES;
    g.ship.vx = 0;
    g.ship.vy = 0;
    g.ship.thrusting = false;
    g.ships -= 1;
    stats(g).shipsLost += 1;
    g.events |= EVENT_SHIP_LOST;
}

// runShipTimers: first of the ship's steps in a frame.  Ends a jump (the landing draws
// three random bytes), runs the debris out, and then waits: two frames after the debris
// the saucer is removed, sixteen more and the next ship appears once the centre is clear
// (tested every frame).  The last ship's debris ends the game: its score may
// become the high score the list shows.
void runShipTimers(Game &g)
{
    Ship &s = g.ship;
    switch (s.state) {
    case ShipState::Hyperspace:
        if (--s.timer == 0)
            land(g);
        return;
    case ShipState::Exploding:
        if (s.timer > 0) {
            s.timer -= 1;
            return;
        }
        if (g.ships > 0) {
            s.state = ShipState::Waiting;
            s.timer = RESPAWN_WAIT_FRAMES - 1;   // this is the first frame after the debris
        } else {
            s.state = ShipState::None;
            g.finishedHighScore = std::max(g.finishedHighScore, g.score);
            g.phase = Phase::GameOver;
            g.phaseTimer = GAME_OVER_FRAMES;
        }
        return;
    case ShipState::Waiting:
        if (s.timer > 0) {
            s.timer -= 1;
            if (s.timer == RESPAWN_WAIT_FRAMES - RESPAWN_SAUCER_FRAMES)
                removeSaucer(g);
            if (s.timer > 0)
                return;
        }
        if (centreIsClear(g))
            placeShip(g);
        return;
    default:
        return;
    }
}

// shipFires: on a frame where FIRE went down, a shot leaves with the ship's direction,
// place and velocity (high bytes) as they were before this frame turns and moves it.
void shipFires(Game &g, bool firePressed)
{
    const Ship &s = g.ship;
    if (s.state != ShipState::Alive || !firePressed)
        return;
    if (fireShot(g.shipShots, MAX_SHIP_SHOTS, s.dir, s.x, s.y, s.vx >> 8, s.vy >> 8))
        stats(g).shotsFired += 1;
}

// shipHyperspace: HYPERSPACE held takes the ship off the screen at rest for 48 frames.
void shipHyperspace(Game &g, int keys)
{
    Ship &s = g.ship;
    if (s.state != ShipState::Alive || !(keys & KEY_HYPERSPACE))
        return;
    s.state = ShipState::Hyperspace;
    s.timer = HYPERSPACE_FRAMES;
    s.vx = 0;
    s.vy = 0;
    s.thrusting = false;
    g.events |= EVENT_HYPERSPACE;
}

// steerShip: LEFT (tested first) or RIGHT turns by 3 steps; on even frames THRUST adds
// twice the direction's components (1/256 eighths), clamped per axis, or drag slows it.
void steerShip(Game &g, int keys)
{
    Ship &s = g.ship;
    if (s.state != ShipState::Alive)
        return;
    if (keys & KEY_LEFT)
        s.dir = static_cast<std::uint8_t>(s.dir + TURN_STEP);
    else if (keys & KEY_RIGHT)
        s.dir = static_cast<std::uint8_t>(s.dir - TURN_STEP);

    s.thrusting = (keys & KEY_THRUST) != 0;
    if (evenFrame(g))
        thrustOrDrag(s.dir, s.thrusting, &s.vx, &s.vy);
}

// moveShip: the ship moves by the high bytes of its velocity, rounded down.
void moveShip(Game &g)
{
    Ship &s = g.ship;
    if (s.state != ShipState::Alive)
        return;
    s.x = wrapX(s.x + (s.vx >> 8));
    s.y = wrapY(s.y + (s.vy >> 8));
}

}  // namespace game
