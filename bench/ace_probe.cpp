// ace_probe.cpp -- where the frames and points of the ace's runs go
//
//     build/bench/ace_probe [RUNS] [FIRST_SEED]
//
// Plays RUNS runs (default 40) of 37,000 frames from FIRST_SEED on (default 1), the ace
// against the game model in this process as the arena plays it, and prints what a run
// spends its frames on and where its points come from, per run on the mean: the share of
// asteroids and saucers, the waves, the frames with the ship in play and what fills them
// (an empty field, the end of a wave that opens the saucer's gate, a saucer, all four
// shots in flight, the ship moving), the shots and their flight, the saucers and how long
// each lived, the jumps and what they were made for, the saucer's gate (how often its test
// kept a saucer out, and what lay on the field at each wave's first test), and the pieces
// of split asteroids that a full field left unmade.  It reads the model's state, which the
// ace never sees: a measurement, not a player.
#include "ace/ace.h"
#include "game/game.h"
#include "wire/wire.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>

using game::EVENT_HYPERSPACE, game::EVENT_HYPERSPACE_FAILED, game::EVENT_SAUCER, game::EVENT_SHIP_LOST, game::Game,
      game::SaucerState, game::ShipState;

namespace {

constexpr int KEY_ALWAYS = 0x40;
constexpr int RUN_FRAMES = 37000;
constexpr int NEAR_SHOT = 8 * 40;   // eighths: a saucer's shot this near at a jump was its reason

// A wave's hits whose frames are counted (waves of 11 large asteroids).
constexpr int HIT_MARKS[] = {20, 40, 60, 70, 77};
constexpr int MARKS = static_cast<int>(std::size(HIT_MARKS));

// Everything counted, added over the runs.
struct Tally {
    double score = 0, rockPoints = 0, saucerPoints = 0, waves = 0;
    double withShip = 0, emptyField = 0, gateOpen = 0, saucerThere = 0, allShotsOut = 0, moving = 0, thrust = 0;
    double waveHeld = 0;       // the next wave due, held back while a saucer is there
    double thrustUnsure = 0;   // THRUST pressed while the ace's direction or place was not exact
    double hits = 0, flight = 0, expired = 0;
    double saucers = 0, small = 0, killed = 0, lifeToKill = 0;
    double jumps = 0, failed = 0, lost = 0, forShot = 0;
    double gateShut = 0, gateShutEmpty = 0;      // tests of the saucer's gate that kept it out
    double firstTests = 0, firstOpen = 0;        // each wave's first test, and those that let one in
    double firstField[4] = {};                   // on the field then: large, medium, small, explosions
    double firstHits = 0;                        // asteroids hit in the wave before it
    double childrenLost[3] = {};                 // pieces not made, the field being full, by size
    // Waves of 11 large asteroids: for the k-th hit of HIT_MARKS, how many waves came to it
    // and the frames from the wave's start to it, added.
    double hitWaves[MARKS] = {}, hitFrames[MARKS] = {};
};

// The asteroids on the field by size (large, medium, small) and the explosions.
struct Field {
    int count[4] = {};
};

Field fieldOf(const Game &g)
{
    Field f;
    for (const game::Asteroid &a : g.asteroids)
        if (a.used)
            f.count[a.exploding ? 3 : a.size] += 1;
    return f;
}

// One run of the ace on `seed`, added to *t.
void playRun(std::uint32_t seed, Tally *t)
{
    auto g = std::make_unique<Game>();
    game::gameInit(*g, seed);
    ace::AcePlayer ace;
    unsigned char packet[FRAME_SIZE];
    int keys = KEY_ALWAYS, score = 0, firstWave = 0;
    int born[game::MAX_SHIP_SHOTS] = {}, timer[game::MAX_SHIP_SHOTS] = {};
    bool flying[game::MAX_SHIP_SHOTS] = {};
    bool saucerWas = false;
    int saucerBorn = 0, wave = 0;
    bool testedThisWave = false;
    int hitsThisWave = 0, waveStarted = 0;
    for (int f = 1; f <= RUN_FRAMES; ++f) {
        const bool saucerFlew = g->saucer.state == SaucerState::Flying;
        const bool noSaucer = g->saucer.state == SaucerState::None;
        const int saucerTimer = g->saucerTimer;
        const Field before = fieldOf(*g);
        bool wasLive[game::MAX_ASTEROIDS];
        for (int i = 0; i < game::MAX_ASTEROIDS; ++i)
            wasLive[i] = g->asteroids[i].used && !g->asteroids[i].exploding;
        game::gameStep(*g, keys);
        const Field after = fieldOf(*g);
        if (g->wave != wave) {
            wave = g->wave;
            testedThisWave = false;
            hitsThisWave = 0;
            waveStarted = f;
        } else {
            // Each asteroid hit this frame leaves its two pieces where a slot is free.
            int hit[3] = {};
            for (int i = 0; i < game::MAX_ASTEROIDS; ++i)
                if (wasLive[i] && g->asteroids[i].exploding)
                    hit[g->asteroids[i].size] += 1;
            const int hitsBefore = hitsThisWave;
            hitsThisWave += hit[game::LARGE] + hit[game::MEDIUM] + hit[game::SMALL];
            for (int k = 0; k < MARKS; ++k)
                if (wave >= 5 && hitsBefore < HIT_MARKS[k] && hitsThisWave >= HIT_MARKS[k]) {
                    t->hitWaves[k] += 1;
                    t->hitFrames[k] += f - waveStarted;
                }
            for (int size = game::MEDIUM; size <= game::SMALL; ++size) {
                const int made = after.count[size] - before.count[size] + hit[size];
                t->childrenLost[size] += 2 * hit[size - 1] - made;
            }
        }
        // The saucer's gate is tested when its timer runs out: a saucer comes, or the test
        // comes again in 18 ticks.
        const bool came = noSaucer && g->saucer.state != SaucerState::None;
        const bool shut = noSaucer && !came && saucerTimer <= 1 && g->saucerTimer == game::SAUCER_RETRY_TICKS;
        if (shut) {
            t->gateShut += 1;
            t->gateShutEmpty += game::asteroidsOnField(*g) == 0;
        }
        if ((came || shut) && !testedThisWave) {
            testedThisWave = true;
            t->firstTests += 1;
            t->firstOpen += came;
            t->firstHits += hitsThisWave;
            for (int k = 0; k < 4; ++k)
                t->firstField[k] += before.count[k];
        }
        if (g->score > score)
            ((g->events & EVENT_SAUCER) ? t->saucerPoints : t->rockPoints) += g->score - score;
        score = g->score;
        if (firstWave == 0)
            firstWave = g->wave;
        if (g->events & EVENT_HYPERSPACE) {
            t->jumps += 1;
            for (const game::Shot &s : g->saucerShots)
                if (s.used && std::abs(s.x - g->ship.x) < NEAR_SHOT && std::abs(s.y - g->ship.y) < NEAR_SHOT) {
                    t->forShot += 1;
                    break;
                }
        }
        t->failed += (g->events & EVENT_HYPERSPACE_FAILED) != 0;
        t->lost += (g->events & EVENT_SHIP_LOST) != 0;
        // Our shots: a shot gone before its timer ran out hit something.
        for (int i = 0; i < game::MAX_SHIP_SHOTS; ++i) {
            const game::Shot &s = g->shipShots[i];
            if (s.used && (!flying[i] || s.timer > timer[i]))
                born[i] = f;
            if (!s.used && flying[i]) {
                if (timer[i] > 1) {
                    t->hits += 1;
                    t->flight += f - born[i];
                } else {
                    t->expired += 1;
                }
            }
            flying[i] = s.used;
            timer[i] = s.used ? s.timer : 0;
        }
        const bool saucerIs = g->saucer.state != SaucerState::None;
        if (saucerIs && !saucerWas) {
            t->saucers += 1;
            t->small += g->saucer.small;
            saucerBorn = f;
        }
        if (saucerFlew && g->saucer.state == SaucerState::Exploding) {
            t->killed += 1;
            t->lifeToKill += f - saucerBorn;
        }
        saucerWas = saucerIs;
        if (g->ship.state == ShipState::Alive) {
            const int rocks = game::asteroidsOnField(*g);
            int out = 0;
            for (const game::Shot &s : g->shipShots)
                out += s.used;
            t->withShip += 1;
            t->emptyField += rocks == 0;
            t->gateOpen += rocks > 0 && rocks < game::saucerGateLimit(g->wave);
            t->saucerThere += saucerIs;
            t->waveHeld += rocks == 0 && g->waveTimer == 0 && saucerIs;
            t->allShotsOut += out == game::MAX_SHIP_SHOTS;
            t->moving += (g->ship.vx >> 8) != 0 || (g->ship.vy >> 8) != 0;
        }
        game::gameDraw(*g, packet);
        keys = KEY_ALWAYS | ace.play(packet, FRAME_SIZE);
        if ((keys & KEY_THRUST) && g->ship.state == ShipState::Alive) {
            t->thrust += 1;
            t->thrustUnsure += !ace.directionKnown() || ace.shipX() != g->ship.x || ace.shipY() != g->ship.y;
        }
    }
    t->score += g->score;
    t->waves += g->wave - firstWave;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 40;
    const int first = argc > 2 ? std::atoi(argv[2]) : 1;
    if (runs < 1 || first < 0 || argc > 3) {
        std::fprintf(stderr, "usage: ace_probe [RUNS] [FIRST_SEED]\n");
        return 1;
    }
    Tally t;
    for (int r = 0; r < runs; ++r) {
        playRun(static_cast<std::uint32_t>(first + r), &t);
        std::fprintf(stderr, "\r%d of %d runs", r + 1, runs);
    }
    std::fprintf(stderr, "\n");
    const double n = runs;
    std::printf("seeds %d to %d, %d frames a run; per run on the mean:\n", first, first + runs - 1, RUN_FRAMES);
    std::printf("score %.0f: asteroids %.0f, saucers %.0f; waves cleared %.1f\n", t.score / n, t.rockPoints / n,
                t.saucerPoints / n, t.waves / n);
    std::printf("frames with the ship %.0f: field empty %.0f (the next wave due but held back by a saucer %.0f), fewer "
                "asteroids than the gate's limit %.0f, saucer there %.0f, all four shots in flight %.0f, ship moving "
                "%.0f, THRUST %.0f (%.0f of them with its direction or place not exact)\n",
                t.withShip / n, t.emptyField / n, t.waveHeld / n, t.gateOpen / n, t.saucerThere / n, t.allShotsOut / n,
                t.moving / n, t.thrust / n, t.thrustUnsure / n);
    std::printf("shots that hit %.0f after %.1f frames of flight on the mean; shots that flew their life out %.0f\n",
                t.hits / n, t.hits > 0 ? t.flight / t.hits : 0.0, t.expired / n);
    std::printf("saucers %.1f (small %.1f), shot down %.1f after %.0f frames on the mean\n", t.saucers / n, t.small / n,
                t.killed / n, t.killed > 0 ? t.lifeToKill / t.killed : 0.0);
    std::printf("jumps %.1f (a saucer's shot near %.1f), failed %.2f; ships lost %.2f\n", t.jumps / n, t.forShot / n,
                t.failed / n, t.lost / n);
    const double tests = std::max(t.firstTests, 1.0);
    std::printf("saucer's gate shut %.1f times (field empty %.1f); a wave's first test let one in %.1f times of %.1f, the "
                "field then on the mean %.1f large, %.1f medium, %.1f small, %.1f explosions after %.1f hits\n",
                t.gateShut / n, t.gateShutEmpty / n, t.firstOpen / n, t.firstTests / n, t.firstField[0] / tests,
                t.firstField[1] / tests, t.firstField[2] / tests, t.firstField[3] / tests, t.firstHits / tests);
    std::printf("a wave of 11 large asteroids, frames from its start to its");
    for (int k = 0; k < MARKS; ++k)
        std::printf(" %dth hit %.0f%s", HIT_MARKS[k], t.hitFrames[k] / std::max(t.hitWaves[k], 1.0),
                    k < MARKS - 1 ? "," : "\n");
    std::printf("pieces not made, the field full: %.1f medium, %.1f small\n", t.childrenLost[game::MEDIUM] / n,
                t.childrenLost[game::SMALL] / n);
    return 0;
}
