// game.cpp -- the rules of the arcade game, played one frame at a time
#include "game/game.h"

#include <algorithm>
#include <cstdlib>

namespace {

// 127 * sin of 0..64 steps of the quarter turn, rounded: the game's direction components.
constexpr int QUARTER_SINE[65] = {
    0,   3,   6,   9,   12,  16,  19,  22,  25,  28,  31,  34,  37,  40,  43,  46,  49,
    51,  54,  57,  60,  63,  65,  68,  71,  73,  76,  78,  81,  83,  85,  88,  90,  92,
    94,  96,  98,  100, 102, 104, 106, 107, 109, 111, 112, 113, 115, 116, 117, 118, 120,
    121, 122, 122, 123, 124, 125, 125, 126, 126, 126, 127, 127, 127, 127,
};

constexpr int WAVE_SIZES[] = {4, 6, 8, 10, 11};     // then 11 for ever
constexpr int ASTEROID_POINTS[3] = {20, 50, 100};
constexpr int SAUCER_POINTS_LARGE = 200;
constexpr int SAUCER_POINTS_SMALL = 1000;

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

// Where a ship may appear from hyperspace: x well inside the side edges.
constexpr int HYPERSPACE_X_MIN = 1024;
constexpr int HYPERSPACE_X_MAX = WORLD_W - 1025;

// The box around the centre that must be free of asteroids before a ship appears.
constexpr int CENTRE_BOX_X_MIN = 384 * 8;
constexpr int CENTRE_BOX_X_MAX = 640 * 8;
constexpr int CENTRE_BOX_Y_MIN = (384 - 128) * 8;
constexpr int CENTRE_BOX_Y_MAX = (640 - 128) * 8;

constexpr int MAX_SHIPS = 255;   // the recording keeps the count in a byte

int wrapX(int x) { return ((x % WORLD_W) + WORLD_W) % WORLD_W; }
int wrapY(int y) { return ((y % WORLD_H) + WORLD_H) % WORLD_H; }

GameStats &stats(Game &g) { return g.games.back(); }

bool evenFrame(const Game &g) { return g.framesPlayed % 2 == 0; }
bool fourthFrame(const Game &g) { return g.framesPlayed % 4 == 0; }

// Points to the current game; every crossing of a multiple of 10,000 gives a ship.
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

// A new shot in direction dir from a shooter at (x, y) moving (vx, vy) eighths per frame:
// half the direction component faster, three quarters of a component ahead.  It moves
// once more in this frame with the others.  False when all slots are taken.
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

// Shot timers run down every fourth frame; a shot whose timer ends is gone before it is
// drawn again, so a shot lives 69 to 72 frames, by the frame it was fired in.
void ageShots(Game &g)
{
    if (!fourthFrame(g))
        return;
    for (Shot *s = g.shipShots; s != g.shipShots + MAX_SHIP_SHOTS; ++s)
        if (s->used && --s->timer == 0)
            s->used = false;
    for (Shot *s = g.saucerShots; s != g.saucerShots + MAX_SAUCER_SHOTS; ++s)
        if (s->used && --s->timer == 0)
            s->used = false;
}

void moveShots(Shot *shots, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!shots[i].used)
            continue;
        shots[i].x = wrapX(shots[i].x + shots[i].vx);
        shots[i].y = wrapY(shots[i].y + shots[i].vy);
    }
}

// The ship is lost: its debris stays where it was hit.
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

// Turning, hyperspace, thrust or drag, movement and fire of a ship in play.
void steerShip(Game &g, int keys, bool firePressed)
{
    Ship &s = g.ship;
    if (s.state != ShipState::Alive)
        return;
    if (keys & BUTTON_LEFT)
        s.dir = static_cast<std::uint8_t>(s.dir + TURN_STEP);
    else if (keys & BUTTON_RIGHT)
        s.dir = static_cast<std::uint8_t>(s.dir - TURN_STEP);

    if (keys & BUTTON_HYPERSPACE) {
        s.state = ShipState::Hyperspace;
        s.timer = HYPERSPACE_FRAMES;
        s.vx = 0;
        s.vy = 0;
        s.thrusting = false;
        s.jumpFails = rngBelow(g.rng, 32) < hyperspaceFailChance(asteroidsOnField(g));
        g.events |= EVENT_HYPERSPACE;
        return;
    }

    s.thrusting = (keys & BUTTON_THRUST) != 0;
    if (evenFrame(g)) {
        if (s.thrusting) {
            s.vx = std::clamp(s.vx + 2 * cosOf(s.dir), -SHIP_MAX_SPEED, SHIP_MAX_SPEED);
            s.vy = std::clamp(s.vy + 2 * sinOf(s.dir), -SHIP_MAX_SPEED, SHIP_MAX_SPEED);
        } else {
            s.vx -= s.vx / 128;
            s.vy -= s.vy / 128;
        }
    }
    s.x = wrapX(s.x + s.vx / 256);
    s.y = wrapY(s.y + s.vy / 256);

    if (firePressed && fireShot(g.shipShots, MAX_SHIP_SHOTS, s.dir, s.x, s.y, s.vx / 256, s.vy / 256))
        stats(g).shotsFired += 1;
}

void startWave(Game &g)
{
    g.wave += 1;
    stats(g).wave = g.wave;
    int count = WAVE_SIZES[std::min(g.wave, 5) - 1];
    for (int i = 0; i < count; ++i) {
        int x = 0;
        int y = 0;
        if (rngBelow(g.rng, 2) == 0)
            y = rngBelow(g.rng, WORLD_H);   // from the left edge
        else
            x = rngBelow(g.rng, WORLD_W);   // from the bottom edge
        int vx = rngRange(g.rng, 6, 16) * (rngBelow(g.rng, 2) ? -1 : 1);
        int vy = rngRange(g.rng, 6, 16) * (rngBelow(g.rng, 2) ? -1 : 1);
        addAsteroid(g, LARGE, x, y, vx, vy);
    }
    g.waveTimer = -1;
    if (g.wave > 1)
        g.saucerTimer = SAUCER_WAVE_TIMER;
}

// The hit asteroid becomes an explosion; a large or medium one leaves two children of the
// next size where it was, as far as free slots allow.
void breakAsteroid(Game &g, int index, bool byPlayer)
{
    Asteroid parent = g.asteroids[index];
    Asteroid &a = g.asteroids[index];
    a.exploding = true;
    a.timer = EXPLOSION_FRAMES;
    g.events |= EVENT_ASTEROID;
    if (byPlayer) {
        addScore(g, ASTEROID_POINTS[parent.size]);
        stats(g).asteroids[parent.size] += 1;
    }
    if (parent.size == SMALL)
        return;
    for (int child = 0; child < 2; ++child) {
        int vx = childVelocity(parent.vx, rngRange(g.rng, -16, 15));
        int vy = childVelocity(parent.vy, rngRange(g.rng, -16, 15));
        if (addAsteroid(g, parent.size + 1, parent.x, parent.y, vx, vy) < 0)
            return;
    }
}

// The saucer is gone (left the screen, vanished or finished exploding): the next one
// comes after the reload, which shrinks with every saucer.
void endSaucer(Game &g)
{
    g.saucer.state = SaucerState::None;
    g.saucerReload = std::max(SAUCER_RELOAD_MIN, g.saucerReload - SAUCER_RELOAD_STEP);
    g.saucerTimer = g.saucerReload;
}

void destroySaucer(Game &g, bool byPlayer)
{
    g.saucer.state = SaucerState::Exploding;
    g.saucer.timer = EXPLOSION_FRAMES;
    g.events |= EVENT_SAUCER;
    if (byPlayer) {
        addScore(g, g.saucer.small ? SAUCER_POINTS_SMALL : SAUCER_POINTS_LARGE);
        stats(g).saucers[g.saucer.small ? 1 : 0] += 1;
    }
}

int pickSaucerCourse(Game &g)
{
    static constexpr int COURSES[4] = {-SAUCER_SPEED, 0, 0, SAUCER_SPEED};
    return COURSES[rngBelow(g.rng, 4)];
}

void launchSaucer(Game &g)
{
    Saucer &u = g.saucer;
    if (g.score >= SAUCER_ALL_SMALL_SCORE)
        u.small = true;
    else if (g.saucersThisGame < 3)
        u.small = false;
    else
        u.small = rngBelow(g.rng, 256) >= g.saucerReload;
    g.saucersThisGame += 1;
    u.state = SaucerState::Flying;
    bool fromLeft = rngBelow(g.rng, 2) == 0;
    u.x = fromLeft ? 0 : WORLD_W - 1;
    u.vx = fromLeft ? SAUCER_SPEED : -SAUCER_SPEED;
    u.y = rngBelow(g.rng, WORLD_H);
    u.vy = pickSaucerCourse(g);
    u.courseTimer = SAUCER_COURSE_FRAMES;
    u.fireTimer = SAUCER_FIRST_SHOT;
    u.timer = 0;
}

// The large saucer fires anywhere; the small one at the ship, the shorter way round the
// side edges, with an error that halves from 35,000 points.
void saucerFires(Game &g)
{
    Saucer &u = g.saucer;
    int dir;
    if (u.small) {
        int dx = g.ship.x - u.x;
        if (dx > WORLD_W / 2)
            dx -= WORLD_W;
        else if (dx < -WORLD_W / 2)
            dx += WORLD_W;
        int dy = g.ship.y - u.y;
        int spread = g.score >= SAUCER_SHARP_AIM_SCORE ? 8 : 16;
        dir = directionTo(dx, dy) + rngRange(g.rng, -spread, spread);
    } else {
        dir = rngBelow(g.rng, 256);
    }
    fireShot(g.saucerShots, MAX_SAUCER_SHOTS, dir & 255, u.x, u.y, u.vx, u.vy);
}

// The saucer's timer, its flight across the screen and its fire.
void runSaucer(Game &g)
{
    Saucer &u = g.saucer;
    bool shipAlive = g.ship.state == ShipState::Alive && g.phase == Phase::Playing;
    if (u.state == SaucerState::None) {
        if (!shipAlive)
            return;
        if (fourthFrame(g) && g.saucerTimer > 0)
            g.saucerTimer -= 1;
        if (g.saucerTimer == 0)
            launchSaucer(g);
        return;
    }
    if (u.state != SaucerState::Flying)
        return;
    u.x += u.vx;
    if (u.x < 0 || u.x >= WORLD_W) {
        endSaucer(g);
        return;
    }
    u.y = wrapY(u.y + u.vy);
    if (--u.courseTimer == 0) {
        u.vy = pickSaucerCourse(g);
        u.courseTimer = SAUCER_COURSE_FRAMES;
    }
    if (--u.fireTimer == 0) {
        u.fireTimer = SAUCER_FIRE_FRAMES;
        if (shipAlive)
            saucerFires(g);
    }
}

void moveAsteroids(Game &g)
{
    for (Asteroid &a : g.asteroids) {
        if (!a.used || a.exploding)
            continue;
        a.x = wrapX(a.x + a.vx);
        a.y = wrapY(a.y + a.vy);
    }
}

bool centreIsClear(const Game &g)
{
    for (const Asteroid &a : g.asteroids) {
        if (!a.used || a.exploding)
            continue;
        if (a.x >= CENTRE_BOX_X_MIN && a.x <= CENTRE_BOX_X_MAX && a.y >= CENTRE_BOX_Y_MIN &&
            a.y <= CENTRE_BOX_Y_MAX)
            return false;
    }
    return true;
}

// Hyperspace return, the debris running out, and a waiting ship appearing.
void runShipTimers(Game &g)
{
    Ship &s = g.ship;
    switch (s.state) {
    case ShipState::Hyperspace:
        if (--s.timer > 0)
            return;
        s.state = ShipState::Alive;
        s.x = rngRange(g.rng, HYPERSPACE_X_MIN, HYPERSPACE_X_MAX);
        s.y = rngBelow(g.rng, WORLD_H);
        if (s.jumpFails) {
            stats(g).hyperspaceFailed += 1;
            g.events |= EVENT_HYPERSPACE_FAILED;
            killShip(g);
        } else {
            stats(g).hyperspaceSurvived += 1;
        }
        return;
    case ShipState::Exploding:
        if (--s.timer > 0)
            return;
        if (g.ships > 0) {
            s.state = ShipState::Waiting;
        } else {
            s.state = ShipState::None;
            g.phase = Phase::GameOver;
            g.phaseTimer = GAME_OVER_FRAMES;
        }
        return;
    case ShipState::Waiting:
        if (centreIsClear(g) && g.saucer.state == SaucerState::None)
            placeShip(g);
        return;
    default:
        return;
    }
}

// A shot against whatever it can hit; the first hit removes it.
void shotHits(Game &g, Shot &s, bool fromShip)
{
    for (int i = 0; i < MAX_ASTEROIDS; ++i) {
        const Asteroid &a = g.asteroids[i];
        if (a.used && !a.exploding && collides(s.x, s.y, a.x, a.y, SHOT_VS_ASTEROID[a.size])) {
            s.used = false;
            breakAsteroid(g, i, fromShip);
            return;
        }
    }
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
    }
}

void collideAll(Game &g)
{
    for (Shot &s : g.shipShots)
        if (s.used)
            shotHits(g, s, true);
    for (Shot &s : g.saucerShots)
        if (s.used)
            shotHits(g, s, false);

    Ship &ship = g.ship;
    Saucer &u = g.saucer;
    if (ship.state == ShipState::Alive) {
        for (int i = 0; i < MAX_ASTEROIDS; ++i) {
            const Asteroid &a = g.asteroids[i];
            if (a.used && !a.exploding && collides(ship.x, ship.y, a.x, a.y, SHIP_VS_ASTEROID[a.size])) {
                breakAsteroid(g, i, true);
                killShip(g);
                break;
            }
        }
    }
    if (ship.state == ShipState::Alive && u.state == SaucerState::Flying &&
        collides(u.x, u.y, ship.x, ship.y, u.small ? SMALL_SAUCER_VS_SHIP : LARGE_SAUCER_VS_SHIP)) {
        destroySaucer(g, true);
        killShip(g);
    }
    if (u.state == SaucerState::Flying) {
        const int *radii = u.small ? SMALL_SAUCER_VS_ASTEROID : LARGE_SAUCER_VS_ASTEROID;
        for (int i = 0; i < MAX_ASTEROIDS; ++i) {
            const Asteroid &a = g.asteroids[i];
            if (a.used && !a.exploding && collides(u.x, u.y, a.x, a.y, radii[a.size])) {
                breakAsteroid(g, i, false);
                endSaucer(g);
                break;
            }
        }
    }
}

// Explosions run out, before the collisions of the frame start new ones: an explosion
// is drawn for all of its 37 frames.
void ageExplosions(Game &g)
{
    for (Asteroid &a : g.asteroids)
        if (a.used && a.exploding && --a.timer == 0)
            a = Asteroid{};
    if (g.saucer.state == SaucerState::Exploding && --g.saucer.timer == 0)
        endSaucer(g);
}

// An empty field brings the next wave 127 frames later, once no saucer is about.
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

// A fresh game: empty field, three ships, "PLAYER 1" first.
void newGame(Game &g)
{
    GameStats fresh{};
    fresh.number = static_cast<int>(g.games.size()) + 1;
    g.games.push_back(fresh);
    g.phase = Phase::PlayerText;
    g.phaseTimer = PLAYER_TEXT_FRAMES;
    g.score = 0;
    g.ships = START_SHIPS;
    g.nextExtraShip = EXTRA_SHIP_POINTS;
    g.wave = 0;
    g.waveTimer = -1;
    g.saucerTimer = SAUCER_FIRST_TIMER;
    g.saucerReload = SAUCER_FIRST_TIMER;
    g.saucersThisGame = 0;
    g.ship = Ship{};
    g.ship.state = ShipState::None;
    g.ship.dir = 0;
    for (Asteroid &a : g.asteroids)
        a = Asteroid{};
    for (Shot &s : g.shipShots)
        s = Shot{};
    for (Shot &s : g.saucerShots)
        s = Shot{};
    g.saucer = Saucer{};
}

// The opening text is over: the first wave and the first ship.
void beginPlay(Game &g)
{
    g.phase = Phase::Playing;
    startWave(g);
    placeShip(g);
}

} // namespace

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

bool collides(int ax, int ay, int bx, int by, int r)
{
    int dx = std::abs(ax - bx) / 2;
    int dy = std::abs(ay - by) / 2;
    return dx <= r && dy <= r && dx + dy < r + r / 2;
}

int childVelocity(int parent, int random)
{
    int v = parent + random;
    if (v >= -5 && v <= -1)
        v = -6;
    else if (v >= 0 && v <= 5)
        v = 6;
    return std::clamp(v, -31, 31);
}

// 8 in 32 up to 4 asteroids, one less for every two more, none from 19 on.
int hyperspaceFailChance(int count)
{
    if (count <= 4)
        return 8;
    return std::max(0, 8 - (count - 3) / 2);
}

int asteroidsOnField(const Game &g)
{
    int n = 0;
    for (const Asteroid &a : g.asteroids)
        n += a.used ? 1 : 0;
    return n;
}

int addAsteroid(Game &g, int size, int x, int y, int vx, int vy)
{
    for (int i = 0; i < MAX_ASTEROIDS; ++i) {
        Asteroid &a = g.asteroids[i];
        if (a.used)
            continue;
        a = Asteroid{};
        a.used = true;
        a.size = static_cast<std::uint8_t>(size);
        a.shape = static_cast<std::uint8_t>(rngBelow(g.rng, 4));
        a.x = wrapX(x);
        a.y = wrapY(y);
        a.vx = vx;
        a.vy = vy;
        return i;
    }
    return -1;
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

int shotRadiusAgainstAsteroid(int size) { return SHOT_VS_ASTEROID[size]; }
int shipRadiusAgainstAsteroid(int size) { return SHIP_VS_ASTEROID[size]; }
int saucerRadiusAgainstAsteroid(bool small, int size)
{
    return small ? SMALL_SAUCER_VS_ASTEROID[size] : LARGE_SAUCER_VS_ASTEROID[size];
}

// gameInit: called once per run by the server (and by tests for every fresh game).
// Leaves the first game showing "PLAYER 1"; no frame has been played yet.
void gameInit(Game &g, std::uint32_t seed)
{
    g = Game{};
    g.rng = rngSeeded(seed);
    g.framesPlayed = 0;
    g.highScore = 0;
    g.fireBefore = false;
    g.events = 0;
    newGame(g);
}

// gameStep: called once per frame by the server.  Reads the keys of this frame, plays it
// and leaves the frame's events in g.events and the running statistics in g.games.
void gameStep(Game &g, int keys)
{
    g.framesPlayed += 1;
    g.events = 0;
    bool firePressed = (keys & BUTTON_FIRE) && !g.fireBefore;
    g.fireBefore = (keys & BUTTON_FIRE) != 0;

    if (g.phase == Phase::GameOver) {
        if (g.phaseTimer == 0)
            newGame(g);
        else
            g.phaseTimer -= 1;
    }
    if (g.phase == Phase::PlayerText) {
        if (g.phaseTimer == 0)
            beginPlay(g);
        else
            g.phaseTimer -= 1;
    }
    if (stats(g).frames == 0)
        g.events |= EVENT_NEW_GAME;
    stats(g).frames += 1;

    ageShots(g);
    runShipTimers(g);
    steerShip(g, keys, firePressed);
    runSaucer(g);
    moveShots(g.shipShots, MAX_SHIP_SHOTS);
    moveShots(g.saucerShots, MAX_SAUCER_SHOTS);
    moveAsteroids(g);
    ageExplosions(g);
    collideAll(g);
    runWaveTimer(g);
}
