// gym_bench.cpp -- games stepped together for learners: a step of 64 games against the model
// playing the same frames, on one thread and on two
//
// bench/python_bench.py measures the same from Python; these show the C++ side alone, where
// the two threads' meeting in every step is the difference between the two figures.
#include "game/rng.h"
#include "gym/actions.h"
#include "gym/games.h"
#include "gym/observe.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int GAMES = 64;
constexpr int ACTION_ROWS = 64;    // the table of random actions the steps go round
constexpr int STEPS = 1000;        // an iteration's steps
constexpr int MAX_FRAMES = STEPS + 1;   // no game is cut short within them

std::vector<std::int64_t> randomActions()
{
    std::vector<std::int64_t> actions(static_cast<std::size_t>(ACTION_ROWS) * GAMES);
    game::Rng random = game::rngSeeded(1);
    for (std::int64_t &a : actions)
        a = game::rngNext(random) % gym::ACTION_COUNT;
    return actions;
}

// Arrays a step writes, as the Python module owns them.
struct Arrays {
    explicit Arrays(const gym::ObsForm &form)
        : obs(gym::obsBytes(form) * GAMES), reward(GAMES), flags(new bool[3 * GAMES]()), info(7 * GAMES)
    {
    }
    gym::StepArrays view()
    {
        auto column = [this](int k) { return info.data() + k * GAMES; };
        bool *f = flags.get();
        return {obs.data(), reward.data(), f, f + GAMES, f + 2 * GAMES, column(0), column(1), column(2),
                column(3),  column(4),     column(5), column(6)};
    }
    std::vector<unsigned char> obs;
    std::vector<float> reward;
    std::unique_ptr<bool[]> flags;   // terminated, truncated, autoreset
    std::vector<std::int64_t> info;
};

// 1,000 steps of 64 games from their first frames (a reset, then the steps: the same frames
// the model plays below), observed as kind (0 frame, 1 objects, 2 pixels) on 1 or 2
// threads; items are frames.  Wall time: with two threads a step's time is the caller's
// wait for the crew thread too.
void BM_GameVector_Steps(benchmark::State &state)
{
    gym::ObsForm form;
    form.kind = static_cast<gym::ObsKind>(state.range(0));
    auto threads = static_cast<int>(state.range(1));
    Arrays arrays(form);
    gym::GameVector games(GAMES, form, false, MAX_FRAMES, true, threads, arrays.view());
    std::vector<std::int64_t> actions = randomActions();
    for (auto _ : state) {
        games.reset();
        for (int k = 0; k < STEPS; ++k)
            games.step(actions.data() + static_cast<std::ptrdiff_t>(k % ACTION_ROWS) * GAMES);
        benchmark::DoNotOptimize(arrays.obs.data());
    }
    state.SetItemsProcessed(state.iterations() * GAMES * STEPS);
}
BENCHMARK(BM_GameVector_Steps)->ArgsProduct({{0, 1, 2}, {1, 2}})->ArgNames({"kind", "threads"})->UseRealTime();

// The model's side: the same games and actions, stepped and drawn with nothing observed,
// each thread playing its share of the games through all the steps without meeting.
void BM_GameVector_Model(benchmark::State &state)
{
    auto threads = static_cast<int>(state.range(0));
    std::vector<std::int64_t> actions = randomActions();
    for (auto _ : state)
        benchmark::DoNotOptimize(gym::replayModel(GAMES, 1, actions.data(), ACTION_ROWS, STEPS, MAX_FRAMES, threads));
    state.SetItemsProcessed(state.iterations() * GAMES * STEPS);
}
BENCHMARK(BM_GameVector_Model)->Arg(1)->Arg(2)->ArgName("threads")->UseRealTime();

} // namespace
