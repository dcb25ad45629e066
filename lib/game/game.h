// game.h -- the arcade game as a pure model: one frame per call, no sockets and no clock
//
// A Game is a plain record of fixed tables: this header owns the whole state of a run.
// gameInit starts it from a seed, gameStep plays one frame for a key byte, gameDraw writes
// that frame's packet (FRAME_SIZE bytes, wire/wire.h).  All arithmetic is integer and the random numbers come
// from the arcade's own 16-bit shift register (random.h), so the same seed and the same
// keys give the same frames, byte for byte.  The rules live in one file per subject:
// ship.cpp, shots.cpp, asteroids.cpp (and waves), saucer.cpp, collisions.cpp, flow.cpp
// (the frame and the game's phases); rules.h declares what they share.
//
// Units: positions in eighths of a screen unit (x 0..8191, y 0..6143; drawn at x / 8,
// y / 8 + 128); velocities in eighths per frame, the ship's in 1/256 of an eighth.
#pragma once

#include "game/random.h"
#include "game/rng.h"   // the tools' own generator (arena players), not the game's
#include "wire/wire.h"  // the frame's bytes and the key bits (KEY_*)

#include <cstdint>
#include <vector>

namespace game {

constexpr int WORLD_W = 8192;            // eighths
constexpr int WORLD_H = 6144;

constexpr int MAX_ASTEROIDS = 27;        // explosions included
constexpr int MAX_SHIP_SHOTS = 4;
constexpr int MAX_SAUCER_SHOTS = 2;

constexpr int TURN_STEP = 3;             // direction steps per frame
constexpr int SHIP_MAX_SPEED = 64 * 256 - 1;   // per axis, in 1/256 eighths
constexpr int SHOT_MAX_SPEED = 111;      // per axis, eighths per frame
constexpr int SHOT_TIMER = 18;           // runs down every fourth frame
constexpr int START_SHIPS = 3;
constexpr int EXTRA_SHIP_POINTS = 10000;
constexpr int HYPERSPACE_FRAMES = 48;
constexpr int SHIP_DEBRIS_FRAMES = 192;  // frames the debris is drawn
constexpr int EXPLOSION_FRAMES = 37;     // asteroids and saucers
constexpr int WAVE_DELAY = 127;          // frames after the last explosion
constexpr int PLAYER_TEXT_FRAMES = 128;
constexpr int GAME_OVER_FRAMES = 256;
constexpr int SHIP_START_X = 524 * 8;    // screen (524, 524)
constexpr int SHIP_START_Y = (524 - 128) * 8;

constexpr int SAUCER_FIRST_TIMER = 146;  // ticks of 4 frames: the reload at the start of a game
constexpr int SAUCER_WAVE_TIMER = 127;   // the timer at every wave start, the first included
constexpr int SAUCER_RELOAD_STEP = 6;
constexpr int SAUCER_RELOAD_MIN = 32;
constexpr int SAUCER_SPEED = 16;         // eighths per frame: 2 screen units
constexpr int SAUCER_COURSE_FRAMES = 128; // a new course when the frame counter reads 0 or 128
constexpr int SAUCER_FIRE_FRAMES = 40;
constexpr int SAUCER_LARGE_FIRST_SHOT = 72;   // frames after it enters; the small fires at once
constexpr int SAUCER_LARGE_RELOAD = 128; // reloads from here up bring large saucers only
constexpr int SAUCER_HIT_TICKS = 80;     // the gate: ticks after an asteroid hit
constexpr int SAUCER_RETRY_TICKS = 18;   // the gate was shut: ticks to the next test
constexpr int SAUCER_GATE_LIMIT_MAX = 10;
constexpr int RESPAWN_SAUCER_FRAMES = 2; // frames after the last of the debris: the saucer removed
constexpr int RESPAWN_WAIT_FRAMES = 18;  // frames after the last of the debris: the centre tested
constexpr int SAUCER_ALL_SMALL_SCORE = 30000;
constexpr int SAUCER_SHARP_AIM_SCORE = 35000;

enum AsteroidSize : std::uint8_t { LARGE = 0, MEDIUM = 1, SMALL = 2 };

enum class Phase : std::uint8_t { PlayerText, Playing, GameOver };
enum class ShipState : std::uint8_t { Alive, Hyperspace, Exploding, Waiting, None };
enum class SaucerState : std::uint8_t { None, Flying, Exploding };

// Events of one frame, as the recording stores them.
constexpr int EVENT_SHIP_LOST = 0x01;
constexpr int EVENT_HYPERSPACE = 0x02;
constexpr int EVENT_HYPERSPACE_FAILED = 0x04;
constexpr int EVENT_NEW_GAME = 0x08;
constexpr int EVENT_ASTEROID = 0x10;
constexpr int EVENT_SAUCER = 0x20;
constexpr int EVENT_EXTRA_SHIP = 0x40;

struct Ship {
    ShipState state;
    std::uint8_t dir;        // 0 = +x, 64 = +y
    int x, y;                // eighths
    int vx, vy;              // 1/256 eighths per frame
    int timer;               // frames left in hyperspace, of the debris, or of the wait
    bool thrusting;          // THRUST held in this frame (the flame)
};

struct Asteroid {
    bool used;               // alive or exploding
    bool exploding;
    std::uint8_t size;       // AsteroidSize
    std::uint8_t shape;      // 0..3
    int x, y, vx, vy;
    int timer;               // explosion frames left
};

struct Shot {
    bool used;
    int x, y, vx, vy;
    int timer;               // SHOT_TIMER down to 0
};

struct Saucer {
    SaucerState state;
    bool small;
    int x, y, vx, vy;
    int fireTimer;           // frames of play to the next shot
    int timer;               // explosion frames left
};

// What one game achieved.  Destroyed counts are the player's: hits by the ship's shots or
// by the ship itself.
struct GameStats {
    int number;              // from 1
    int score;
    int shipsLost;
    int asteroids[3];        // by AsteroidSize
    int saucers[2];          // large, small
    int shotsFired;
    int hyperspaceSurvived;
    int hyperspaceFailed;
    int frames;              // frames the game lasted, its opening text included
    int wave;                // the wave reached
};

// Every game's statistics added up, the one place they are: number is the count of
// games, wave the highest reached, best the best single game's score.
struct GameTotals {
    GameStats sum;
    int best;
};
GameTotals gameTotals(const std::vector<GameStats> &games);

struct Game {
    Random16 random;          // the arcade's shift register
    std::uint32_t framesPlayed;  // frames played since gameInit; the first is frame 1
    Phase phase;
    int phaseTimer;          // frames left of "PLAYER 1" or "GAME OVER"
    int score;
    int highScore;           // the best score of the run, the game in play included
    int finishedHighScore;   // the best score of a finished game: the one the list shows
    int ships;               // ships left, the one in play (or the next) included
    int nextExtraShip;       // score that gives the next ship
    int wave;                // from 1; 0 before the first
    int waveTimer;           // frames to the next wave once the field is empty; -1 idle
    int saucerTimer;         // ticks to the next saucer
    int saucerReload;        // ticks loaded after each saucer
    int hitTimer;            // ticks since an asteroid was last hit, from 80 down to 0
    int saucersThisGame;
    bool fireBefore;         // FIRE was held in the previous frame
    int events;              // EVENT_* of the last frame
    Ship ship;
    Asteroid asteroids[MAX_ASTEROIDS];
    Shot shipShots[MAX_SHIP_SHOTS];
    Shot saucerShots[MAX_SAUCER_SHOTS];
    Saucer saucer;
    std::vector<GameStats> games;   // every game of the run; the last is the current one
};

// Starts the run: the first game, showing "PLAYER 1".
void gameInit(Game &g, std::uint32_t seed);

// Plays one frame with the given key byte (KEY_* bits; others ignored).
void gameStep(Game &g, int keys);

// Writes the current frame's packet: display list, frame number (framesPlayed mod 256).
void gameDraw(const Game &g, unsigned char *packet);

// --- Rules shared with the tests -----------------------------------------------------

// 127 * sin and 127 * cos of a direction (256 steps per turn), whole numbers.
int sinOf(int dir);
int cosOf(int dir);

// True when two centres (eighths) are within the octagon of radius r (quarter units).
bool collides(int ax, int ay, int bx, int by, int r);

// One axis of a child asteroid's velocity from the parent's and a random -16..15.
int childVelocity(int parent, int random);

// The most asteroids (explosions included) with which a saucer still comes while rocks
// are being hit: 6 in the first wave, one more per wave, at most 10.
int saucerGateLimit(int wave);

// True when the saucer whose timer ran out comes now (false: it is tested again later).
bool saucerMayCome(const Game &g);

// True when a saucer launched now (after its reload dropped to reload) is small; random is
// a random byte.
bool saucerIsSmall(int reload, int score, int random);

// The direction a small saucer aims at: the ship the shorter way round the side edges,
// less 32 frames of the saucer's own velocity, by a coarse arctangent (even directions).
int saucerAim(const Game &g);

// Where a ship lands from hyperspace, its high bytes from two random bytes: x 3..28,
// y 3..20 (24..31 first folded to the even values 4..18).
int hyperspaceHighX(int random);
int hyperspaceHighY(int random);

// One even frame of drag on one axis of the ship's velocity (1/256 eighths): a positive
// axis loses twice its high byte and one more, a negative one gains twice the magnitude of
// its high byte (rounded down, also below zero): about 1/128 per even frame, down to
// exactly 0.  Inline: the ace follows a coasting ship with it every frame.
inline int dragged(int v)
{
    const int hi = v >> 8;
    return v > 0 ? v - (2 * hi + 1) : v < 0 ? v + 2 * -hi : 0;
}
// One even frame's change of a ship's velocity (1/256 eighths a frame): THRUST adds twice
// the direction's components, clamped; otherwise drag.
void thrustOrDrag(int dir, bool thrust, int *vx, int *vy);

// Chance in 32 that a hyperspace jump fails with this many asteroids (explosions included).
int hyperspaceFailChance(int asteroidCount);

// Asteroid slots in use, explosions included.
int asteroidsOnField(const Game &g);

// Puts an asteroid into a free slot; returns its index or -1 when all are taken.
int addAsteroid(Game &g, int size, int x, int y, int vx, int vy);

// The direction (0..255) nearest to the vector (dx, dy).
int directionTo(int dx, int dy);

// The drawn ship's orientation for a direction: the facing vector in quarter units.
void shipFacing(int dir, int *qx, int *qy);

// Collision radii in quarter units.
int shotRadiusAgainstAsteroid(int size);
int shipRadiusAgainstAsteroid(int size);
int saucerRadiusAgainstAsteroid(bool small, int size);
int shotRadiusAgainstShip();
int saucerRadiusAgainstShip(bool small);

}  // namespace game
