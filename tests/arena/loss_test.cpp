// loss_test.cpp -- the arena's account of how a ship was lost: a game set up so that one
// mover meets the ship in the next frame, and the cause countLoss() finds for it
#include "arena/arena.h"
#include "game/game.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <memory>

using arena::LossWitness, arena::RunResult, arena::countLoss, arena::lossWitness;
using game::Asteroid, game::EVENT_HYPERSPACE_FAILED, game::EVENT_SHIP_LOST, game::Game, game::LARGE,
      game::Phase, game::SaucerState, game::ShipState, game::addAsteroid, game::gameInit, game::gameStep;

namespace {

constexpr int KEY_ALWAYS = 0x40;

enum class Cause { Asteroid, Saucer, SaucerShot, OwnShot };

struct LossCase {
    const char *id;
    Cause cause;
    long long RunResult::*count;
};

using case_print::PrintTo;

const LossCase LOSS_CASES[] = {
    {"asteroid", Cause::Asteroid, &RunResult::lostToAsteroid},
    {"saucer", Cause::Saucer, &RunResult::lostToSaucer},
    {"saucer_shot", Cause::SaucerShot, &RunResult::lostToSaucerShot},
    {"own_shot", Cause::OwnShot, &RunResult::lostToOwnShot},
};

// A game in play with nothing on the field but the ship at rest at the centre.
std::unique_ptr<Game> emptyField(int seed)
{
    auto g = std::make_unique<Game>();
    gameInit(*g, seed);
    while (g->phase != Phase::Playing || g->ship.state != ShipState::Alive)
        gameStep(*g, KEY_ALWAYS);
    for (Asteroid &a : g->asteroids)
        a = Asteroid{};
    g->saucerTimer = 10000;
    return g;
}

long long causes(const RunResult &r)
{
    return r.lostToAsteroid + r.lostToSaucer + r.lostToSaucerShot + r.lostToOwnShot + r.lostInJump;
}

class ArenaLoss : public testing::TestWithParam<LossCase> {};

TEST_P(ArenaLoss, NamesWhatHitTheShip)
{
    const LossCase &c = GetParam();
    auto g = emptyField(5);
    const int x = g->ship.x, y = g->ship.y;
    // Each mover one frame short of the ship's centre, coming straight at it.
    switch (c.cause) {
    case Cause::Asteroid:
        addAsteroid(*g, LARGE, x - 20, y, 20, 0);
        break;
    case Cause::Saucer:
        g->saucer.state = SaucerState::Flying;
        g->saucer.small = false;
        g->saucer.x = x - 16;
        g->saucer.y = y;
        g->saucer.vx = 16;
        g->saucer.vy = 0;
        g->saucer.fireTimer = 1000;
        break;
    case Cause::SaucerShot:
    case Cause::OwnShot: {
        game::Shot &s = c.cause == Cause::SaucerShot ? g->saucerShots[0] : g->shipShots[0];
        s = game::Shot{true, x - 40, y, 40, 0, 40};
        break;
    }
    }
    LossWitness before = lossWitness(*g);
    gameStep(*g, KEY_ALWAYS);
    ASSERT_TRUE(g->events & EVENT_SHIP_LOST);
    RunResult r{};
    countLoss(*g, before, &r);
    EXPECT_EQ(r.*c.count, 1);
    EXPECT_EQ(causes(r), 1);
}

INSTANTIATE_TEST_SUITE_P(Causes, ArenaLoss, testing::ValuesIn(LOSS_CASES), caseId);

// A jump that fails (a quarter of them with an empty field): counted as the jump's, and
// no other cause.
TEST(ArenaLoss, AFailedJumpIsTheJumps)
{
    bool failed = false;
    for (int seed = 1; seed <= 64 && !failed; ++seed) {
        auto g = emptyField(seed);
        gameStep(*g, KEY_ALWAYS | KEY_HYPERSPACE);
        for (int f = 0; f < 100 && !failed; ++f) {
            LossWitness before = lossWitness(*g);
            gameStep(*g, KEY_ALWAYS);
            if (g->events & EVENT_SHIP_LOST) {
                ASSERT_TRUE(g->events & EVENT_HYPERSPACE_FAILED);
                RunResult r{};
                countLoss(*g, before, &r);
                EXPECT_EQ(r.lostInJump, 1);
                EXPECT_EQ(causes(r), 1);
                failed = true;
            }
        }
    }
    EXPECT_TRUE(failed) << "no jump failed in 64 seeds";
}

// Over whole runs, the causes add up to the ships lost.
TEST(ArenaLoss, CausesAddUpToTheShipsLostOverARun)
{
    long long lost = 0;
    for (arena::ArenaPlayer p : {arena::ArenaPlayer::Ace, arena::ArenaPlayer::Real, arena::ArenaPlayer::Random}) {
        RunResult r = arena::playRun(p, 3, 37000);
        EXPECT_EQ(causes(r), r.shipsLost);
        lost += r.shipsLost;
    }
    EXPECT_GT(lost, 0);
}

} // namespace
