// game_fixture.h -- games set up for the rule tests: a quiet field, objects put in place
#pragma once

#include "game/game.h"

#include <cmath>

// Far enough in the future never to come during a test.
constexpr int NEVER = 1000000000;

// A game in play with nothing on the field: the opening text over, the ship at the centre
// at rest facing +x, no asteroid, no saucer, and neither a wave nor a saucer on its way.
inline game::Game quietGame(std::uint32_t seed = 1)
{
    game::Game g;
    gameInit(g, seed);
    while (g.phase != game::Phase::Playing)
        gameStep(g, 0);
    for (game::Asteroid &a : g.asteroids)
        a = game::Asteroid{};
    g.waveTimer = NEVER;
    g.saucerTimer = NEVER;
    return g;
}

inline void play(game::Game &g, int keys, int frames = 1)
{
    for (int i = 0; i < frames; ++i)
        gameStep(g, keys);
}

// A still shot of the ship's at (x, y).
inline game::Shot &putShipShot(game::Game &g, int x, int y, int vx = 0, int vy = 0)
{
    g.shipShots[0] = game::Shot{true, x, y, vx, vy, game::SHOT_TIMER};
    return g.shipShots[0];
}

// A still asteroid; returns its slot.
inline int putAsteroid(game::Game &g, int size, int x, int y, int vx = 0, int vy = 0)
{
    return addAsteroid(g, size, x, y, vx, vy);
}

// A saucer hanging still at (x, y) that does not fire on its own (it may turn on the
// frame counter's beat, every 128 frames).
inline void putSaucer(game::Game &g, bool small, int x, int y)
{
    g.saucer = game::Saucer{game::SaucerState::Flying, small, x, y, 0, 0, NEVER, 0};
}

// The ship is lost to one of its own shots, put on it.
inline void loseShip(game::Game &g)
{
    putShipShot(g, g.ship.x, g.ship.y);
    gameStep(g, 0);
}

inline int shotsInFlight(const game::Shot *shots, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += shots[i].used ? 1 : 0;
    return count;
}

// The angle in degrees of (x, y), 0..360.
inline double angleOf(double x, double y)
{
    double a = std::atan2(y, x) * 57.29577950560105;
    return a < 0 ? a + 360 : a;
}

// |a - b| on the circle, 0..180.
inline double angleBetween(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}
