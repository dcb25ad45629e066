// flow.cpp -- the frame and the game's phases: start of a run, the steps of one frame, new games
#include "game/rules.h"

namespace game {

namespace {

// A fresh game: empty field, three ships, "PLAYER 1" first.  The ship keeps the
// direction it had: it is never reset after power-on.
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
    g.hitTimer = 0;
    g.saucersThisGame = 0;
    std::uint8_t dir = g.ship.dir;
    g.ship = Ship{};
    g.ship.state = ShipState::None;
    g.ship.dir = dir;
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

// "GAME OVER" runs out into a new game, "PLAYER 1" into play.
void runPhase(Game &g)
{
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
}

} // namespace

// gameInit: called once per run by the server (and by tests for every fresh game).
// Leaves the first game showing "PLAYER 1"; no frame has been played yet.
void gameInit(Game &g, std::uint32_t seed)
{
    g = Game{};
    g.random = random16Seeded(seed);
    g.framesPlayed = 0;
    g.highScore = 0;
    g.finishedHighScore = 0;
    g.fireBefore = false;
    g.events = 0;
    g.ship.dir = 0;   // the first ship after power-on faces +x
    newGame(g);
}

// gameStep: called once per frame by the server.  Reads the keys of this frame, plays it
// and leaves the frame's events in g.events and the running statistics in g.games.
//
// The frame as the arcade program runs it: fire, hyperspace, turn and thrust, the saucer,
// move everything (which is where the list is drawn), then the collisions.  A call starts
// with the collisions of the frame before, on the places its list showed, so that
// between calls the state is what gameDraw shows: a shot still on the rock it hits, the
// explosion (and the event) in the next frame.
void gameStep(Game &g, int keys)
{
    g.framesPlayed += 1;
    g.events = 0;
    bool firePressed = (keys & KEY_FIRE) && !g.fireBefore;
    g.fireBefore = (keys & KEY_FIRE) != 0;

    // 1. The end of the frame before: its collisions.
    collideAll(g);

    // 2. The phase: "GAME OVER", "PLAYER 1" or play.
    runPhase(g);
    if (stats(g).frames == 0)
        g.events |= EVENT_NEW_GAME;
    stats(g).frames += 1;

    // 3. The main loop's own step of the random register.
    randomByte(g);

    // 4. The ship: its timers, fire, hyperspace, turn and thrust (shots run out first).
    ageShots(g);
    runShipTimers(g);
    shipFires(g, firePressed);
    shipHyperspace(g, keys);
    steerShip(g, keys);

    // 5. The saucer: its timer and gate, course and fire.
    runSaucer(g);

    // 6. Move (and draw) everything.
    moveShip(g);
    moveSaucer(g);
    moveShots(g);
    moveAsteroids(g);

    // 7. An empty field's wave timer, the last explosion's slot freed by the move.
    runWaveTimer(g);
}

}  // namespace game
