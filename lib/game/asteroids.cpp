// asteroids.cpp -- asteroids and waves: new waves, breaking, children, flight, explosions
#include "game/rules.h"

#include <algorithm>
#include <iterator>

namespace game {

namespace {

constexpr int WAVE_SIZE_COUNT = 5;
constexpr int WAVE_SIZES[WAVE_SIZE_COUNT] = {4, 6, 8, 10, 11};   // then 11 for ever
static_assert(std::size(WAVE_SIZES) == WAVE_SIZE_COUNT);
constexpr int ASTEROID_POINTS[3] = {20, 50, 100};

constexpr int EDGE_FOLD = 24;   // a random high byte of 24..31 on the left edge: 16..23

// A random -16..15 from a random byte.
int randomNudge(Game &g) { return (randomByte(g) & 31) - 16; }

// Fills slot i with a new asteroid of a random shape.
void fillSlot(Game &g, int i, int size, int x, int y, int vx, int vy)
{
    Asteroid &a = g.asteroids[i];
    a = Asteroid{};
    a.used = true;
    a.size = static_cast<std::uint8_t>(size);
    a.shape = static_cast<std::uint8_t>(randomByte(g) & 3);
    a.x = wrapX(x);
    a.y = wrapY(y);
    a.vx = vx;
    a.vy = vy;
}

// A child in the highest free slot; returns its index or -1 when all are taken.
int addChild(Game &g, int size, int x, int y, int vx, int vy)
{
    for (int i = MAX_ASTEROIDS - 1; i >= 0; --i) {
        if (!g.asteroids[i].used) {
            fillSlot(g, i, size, x, y, vx, vy);
            return i;
        }
    }
    return -1;
}

} // namespace

int childVelocity(int parent, int random)
{
    int v = parent + random;
    if (v >= -5 && v <= -1)
        v = -6;
    else if (v >= 0 && v <= 5)
        v = 6;
    return std::clamp(v, -31, 31);
}

// addAsteroid: the lowest free slot (waves, and tests that set a field up).
int addAsteroid(Game &g, int size, int x, int y, int vx, int vy)
{
    for (int i = 0; i < MAX_ASTEROIDS; ++i) {
        if (!g.asteroids[i].used) {
            fillSlot(g, i, size, x, y, vx, vy);
            return i;
        }
    }
    return -1;
}

// startWave: called at the first wave of a game and whenever the wave timer runs out.
// Each large asteroid starts on the left edge (x 0) or the bottom edge (y 0), by a random
// bit, with the child rule's speeds of a parent at rest.  Every wave sets the saucer
// timer to 127 ticks.
void startWave(Game &g)
{
    g.wave += 1;
    stats(g).wave = g.wave;
    int count = WAVE_SIZES[std::min(g.wave, WAVE_SIZE_COUNT) - 1];
    for (int i = 0; i < count; ++i) {
        int x = 0;
        int y = 0;
        if (randomByte(g) & 1) {
            int hi = randomByte(g) & 31;   // the left edge
            y = (hi >= EDGE_FOLD ? hi - 8 : hi) << 8;
        } else {
            x = (randomByte(g) & 31) << 8;   // the bottom edge
        }
        int vx = childVelocity(0, randomNudge(g));
        int vy = childVelocity(0, randomNudge(g));
        addAsteroid(g, LARGE, x, y, vx, vy);
    }
    g.waveTimer = -1;
    g.saucerTimer = SAUCER_WAVE_TIMER;
}

// breakAsteroid: called by the collisions.  The hit asteroid becomes an explosion and
// sets the saucer's hit timer; a large or medium one leaves two children of the next
// size in the highest free slots, as far as there are any: the first child's x and the
// second's y moved apart by their low bytes XORed with twice the low 5 bits of their
// velocity on that axis.
void breakAsteroid(Game &g, int index, bool byPlayer)
{
    Asteroid parent = g.asteroids[index];
    Asteroid &a = g.asteroids[index];
    a.exploding = true;
    a.timer = EXPLOSION_FRAMES;
    g.hitTimer = SAUCER_HIT_TICKS;
    g.events |= EVENT_ASTEROID;
    if (byPlayer) {
        addScore(g, ASTEROID_POINTS[parent.size]);
        stats(g).asteroids[parent.size] += 1;
    }
    if (parent.size == SMALL)
        return;
    for (int child = 0; child < 2; ++child) {
        int vx = childVelocity(parent.vx, randomNudge(g));
        int vy = childVelocity(parent.vy, randomNudge(g));
        int x = parent.x;
        int y = parent.y;
        if (child == 0)
            x ^= 2 * (vx & 31);
        else
            y ^= 2 * (vy & 31);
        if (addChild(g, parent.size + 1, x, y, vx, vy) < 0)
            return;
    }
}

// moveAsteroids: the move step for asteroids.  An explosion is drawn for its 37 frames
// (timer 36 down to 0) and then frees its slot; a live asteroid moves by its velocity and wraps.
void moveAsteroids(Game &g)
{
    for (Asteroid &a : g.asteroids) {
        if (!a.used)
            continue;
        if (a.exploding) {
            if (a.timer == 0)
                a = Asteroid{};
            else
                a.timer -= 1;
            continue;
        }
        a.x = wrapX(a.x + a.vx);
        a.y = wrapY(a.y + a.vy);
    }
}

// runWaveTimer: an empty field brings the next wave 127 frames later, once no saucer is
// about.
void runWaveTimer(Game &g)
{
    if (g.phase != Phase::Playing || asteroidsOnField(g) > 0)
        return;
    if (g.waveTimer < 0)
        g.waveTimer = WAVE_DELAY;
    else if (g.waveTimer > 0)
        g.waveTimer -= 1;
    if (g.waveTimer == 0 && g.saucer.state == SaucerState::None)
        startWave(g);
}

}  // namespace game
