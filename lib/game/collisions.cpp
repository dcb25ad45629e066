// collisions.cpp -- who hits whom: the octagon test, the radii, and the order of the tests
#include "game/rules.h"

#include <cstdlib>

namespace game {

namespace {

// Collision radii in quarter screen units, by the struck asteroid's size.
constexpr int SHOT_VS_ASTEROID[3] = {132, 72, 42};
constexpr int SHIP_VS_ASTEROID[3] = {160, 100, 70};
constexpr int SMALL_SAUCER_VS_ASTEROID[3] = {151, 91, 61};
constexpr int LARGE_SAUCER_VS_ASTEROID[3] = {169, 109, 79};
constexpr int SHOT_VS_SHIP = 42;
constexpr int SHOT_VS_SMALL_SAUCER = 42;
constexpr int SHOT_VS_LARGE_SAUCER = 72;
constexpr int SMALL_SAUCER_VS_SHIP = 61;
constexpr int LARGE_SAUCER_VS_SHIP = 79;

enum class Mover { ShipShot, SaucerShot, Saucer, Ship };

// The first live asteroid from slot 26 down within radii[size] of (x, y); -1 if none.
int struckAsteroid(const Game &g, int x, int y, const int *radii)
{
    for (int i = MAX_ASTEROIDS - 1; i >= 0; --i) {
        const Asteroid &a = g.asteroids[i];
        if (a.used && !a.exploding && collides(x, y, a.x, a.y, radii[a.size]))
            return i;
    }
    return -1;
}

// A shot against the saucer (the ship's shots only), the ship, then the asteroids; the
// first hit removes it.
void shotHits(Game &g, Shot &s, Mover who)
{
    bool fromShip = who == Mover::ShipShot;
    const Saucer &u = g.saucer;
    if (fromShip && u.state == SaucerState::Flying &&
        collides(s.x, s.y, u.x, u.y, u.small ? SHOT_VS_SMALL_SAUCER : SHOT_VS_LARGE_SAUCER)) {
        s.used = false;
        destroySaucer(g, true);
        return;
    }
    if (g.ship.state == ShipState::Alive && collides(s.x, s.y, g.ship.x, g.ship.y, SHOT_VS_SHIP)) {
        s.used = false;
        killShip(g);
        return;
    }
    int i = struckAsteroid(g, s.x, s.y, SHOT_VS_ASTEROID);
    if (i >= 0) {
        s.used = false;
        breakAsteroid(g, i, fromShip);
    }
}

// The saucer against the ship (both explode, the player scores it), then the asteroids
// (it vanishes, the asteroid breaks without points).
void saucerHits(Game &g)
{
    Saucer &u = g.saucer;
    Ship &ship = g.ship;
    if (ship.state == ShipState::Alive &&
        collides(u.x, u.y, ship.x, ship.y, u.small ? SMALL_SAUCER_VS_SHIP : LARGE_SAUCER_VS_SHIP)) {
        destroySaucer(g, true);
        killShip(g);
        return;
    }
    int i = struckAsteroid(g, u.x, u.y, u.small ? SMALL_SAUCER_VS_ASTEROID : LARGE_SAUCER_VS_ASTEROID);
    if (i >= 0) {
        breakAsteroid(g, i, false);
        saucerCrashes(g);
    }
}

// The ship against the asteroids: both go, the player scores the asteroid.  (The ship
// against the saucer was the saucer's test.)
void shipHits(Game &g)
{
    int i = struckAsteroid(g, g.ship.x, g.ship.y, SHIP_VS_ASTEROID);
    if (i >= 0) {
        breakAsteroid(g, i, true);
        killShip(g);
    }
}

} // namespace

bool collides(int ax, int ay, int bx, int by, int r)
{
    int dx = std::abs(ax - bx) / 2;
    int dy = std::abs(ay - by) / 2;
    return dx <= r && dy <= r && dx + dy < r + r / 2;
}

int shotRadiusAgainstAsteroid(int size) { return SHOT_VS_ASTEROID[size]; }
int shipRadiusAgainstAsteroid(int size) { return SHIP_VS_ASTEROID[size]; }
int shotRadiusAgainstShip() { return SHOT_VS_SHIP; }
int saucerRadiusAgainstShip(bool small) { return small ? SMALL_SAUCER_VS_SHIP : LARGE_SAUCER_VS_SHIP; }
int saucerRadiusAgainstAsteroid(bool small, int size)
{
    return small ? SMALL_SAUCER_VS_ASTEROID[size] : LARGE_SAUCER_VS_ASTEROID[size];
}

// collideAll: the last step of a frame, on the places its move step drew.  Movers in
// order: the ship's shots, the saucer's shots, the saucer, the ship; each hits at most one
// victim, looked for in the order saucer, ship, asteroids 26 down to 0.
void collideAll(Game &g)
{
    for (Shot &s : g.shipShots)
        if (s.used)
            shotHits(g, s, Mover::ShipShot);
    for (Shot &s : g.saucerShots)
        if (s.used)
            shotHits(g, s, Mover::SaucerShot);
    if (g.saucer.state == SaucerState::Flying)
        saucerHits(g);
    if (g.ship.state == ShipState::Alive)
        shipHits(g);
}

}  // namespace game
