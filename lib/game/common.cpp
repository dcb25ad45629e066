// common.cpp -- what every subject of the game shares: wrapping, the frame's beat, the
// random register, the score, the direction table
//
// The subject files (ship, shots, asteroids, saucer, collisions) call down into this file
// and into each other only one way; flow.cpp, the frame, calls them all.
#include "game/rules.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace game {

namespace {

constexpr int MAX_SHIPS = 255;   // the recording keeps the count in a byte

// 127 * sin of 0..64 steps of the quarter turn, rounded: the game's direction components.
constexpr int QUARTER_STEPS = 65;
constexpr int QUARTER_SINE[QUARTER_STEPS] = {
    0,   3,   6,   9,   12,  16,  19,  22,  25,  28,  31,  34,  37,  40,  43,  46,  49,
    51,  54,  57,  60,  63,  65,  68,  71,  73,  76,  78,  81,  83,  85,  88,  90,  92,
    94,  96,  98,  100, 102, 104, 106, 107, 109, 111, 112, 113, 115, 116, 117, 118, 120,
    121, 122, 122, 123, 124, 125, 125, 126, 126, 126, 127, 127, 127, 127,
};
static_assert(std::size(QUARTER_SINE) == QUARTER_STEPS);

} // namespace

GameTotals gameTotals(const std::vector<GameStats> &games)
{
    GameTotals t{};
    for (const GameStats &s : games) {
        t.sum.number += 1;
        t.sum.score += s.score;
        t.sum.shipsLost += s.shipsLost;
        for (int i = 0; i < 3; ++i)
            t.sum.asteroids[i] += s.asteroids[i];
        t.sum.saucers[0] += s.saucers[0];
        t.sum.saucers[1] += s.saucers[1];
        t.sum.shotsFired += s.shotsFired;
        t.sum.hyperspaceSurvived += s.hyperspaceSurvived;
        t.sum.hyperspaceFailed += s.hyperspaceFailed;
        t.sum.frames += s.frames;
        t.sum.wave = std::max(t.sum.wave, s.wave);
        t.best = std::max(t.best, s.score);
    }
    return t;
}

int wrapX(int x) { return ((x % WORLD_W) + WORLD_W) % WORLD_W; }
int wrapY(int y) { return ((y % WORLD_H) + WORLD_H) % WORLD_H; }

GameStats &stats(Game &g) { return g.games.back(); }

bool evenFrame(const Game &g) { return g.framesPlayed % 2 == 0; }
bool fourthFrame(const Game &g) { return g.framesPlayed % 4 == 0; }
int frameCounter(const Game &g) { return static_cast<int>(g.framesPlayed & 0xFF); }

int randomByte(Game &g) { return random16Byte(g.random); }

bool shipInPlay(const Game &g) { return g.phase == Phase::Playing && g.ship.state == ShipState::Alive; }

void addScore(Game &g, int points)
{
    g.score += points;
    stats(g).score = g.score;
    g.highScore = std::max(g.highScore, g.score);
    while (g.score >= g.nextExtraShip) {
        g.nextExtraShip += EXTRA_SHIP_POINTS;
        g.ships = std::min(g.ships + 1, MAX_SHIPS);
        g.events |= EVENT_EXTRA_SHIP;
    }
}

int sinOf(int dir)
{
    dir &= 255;
    if (dir <= 64)
        return QUARTER_SINE[dir];
    if (dir <= 128)
        return QUARTER_SINE[128 - dir];
    if (dir <= 192)
        return -QUARTER_SINE[dir - 128];
    return -QUARTER_SINE[256 - dir];
}

int cosOf(int dir) { return sinOf(dir + 64); }

int asteroidsOnField(const Game &g)
{
    int n = 0;
    for (const Asteroid &a : g.asteroids)
        n += a.used ? 1 : 0;
    return n;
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

}  // namespace game
