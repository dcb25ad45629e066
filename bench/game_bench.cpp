// game_bench.cpp -- the game server's model: one frame played and drawn, as the server does it
#include "game/game.h"

#include <benchmark/benchmark.h>

using game::Game, game::MAX_ASTEROIDS, game::Phase, game::SHOT_TIMER, game::Saucer,
      game::SaucerState, game::Shot, game::addAsteroid, game::asteroidsOnField, game::gameDraw,
      game::gameInit, game::gameStep;

namespace {

// A long game with turning, thrust and fire: the cost of one served frame (gameStep and
// gameDraw), to set against the 16.25 ms the real-time server has for it.
void BM_GameFrame(benchmark::State &state)
{
    static Game g;
    gameInit(g, 1979);
    unsigned char packet[FRAME_SIZE];
    int f = 0;
    for (auto _ : state) {
        int keys = (f / 50) % 3 == 0 ? KEY_LEFT : ((f / 50) % 3 == 1 ? KEY_THRUST : 0);
        if (f % 4 == 0)
            keys |= KEY_FIRE;
        gameStep(g, keys);
        gameDraw(g, packet);
        benchmark::DoNotOptimize(packet);
        ++f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameFrame);

// The fullest frame: 27 asteroids, 6 shots, a saucer and the ship, drawn.
void BM_GameDrawFullest(benchmark::State &state)
{
    static Game g;
    gameInit(g, 7);
    while (g.phase != Phase::Playing)
        gameStep(g, 0);
    for (int i = asteroidsOnField(g); i < MAX_ASTEROIDS; ++i)
        addAsteroid(g, i % 3, 300 * i, 200 * i, 0, 0);
    for (Shot &s : g.shipShots)
        s = Shot{true, 5000, 5000, 0, 0, SHOT_TIMER};
    for (Shot &s : g.saucerShots)
        s = Shot{true, 6000, 5000, 0, 0, SHOT_TIMER};
    g.saucer = Saucer{SaucerState::Flying, true, 7000, 1000, 0, 0, 100, 0};
    unsigned char packet[FRAME_SIZE];
    for (auto _ : state) {
        gameDraw(g, packet);
        benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(BM_GameDrawFullest);

} // namespace
