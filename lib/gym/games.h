// games.h -- a vector of games stepped together on threads, into arrays the caller owns
//
// Each game is the model of lib/game played as a player meets it over the link: reset
// plays the first frame with nothing pressed (the answer to a player's first request),
// each step plays one frame with the keys of the game's action, and what each game shows
// is written as an observation (gym/observe.h) read from that frame's bytes alone.  A game
// is over when "GAME OVER" comes (terminated) or at maxFrames frames (truncated); with
// autoreset its next step starts its next game instead of playing the action, as
// Gymnasium's vector environments do by default.  Games never share state, so one thread
// or many give the same arrays.
#pragma once

#include "game/game.h"
#include "gym/crew.h"
#include "gym/observe.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gym {

// Where a step writes, one element a game (count of each), owned by the caller.
struct StepArrays {
    unsigned char *obs;           // obsBytes(form) a game
    float *reward;                // points scored in the frame
    bool *terminated;             // "GAME OVER" came
    bool *truncated;              // maxFrames frames played
    bool *autoreset;              // this step started the game's next game (the action was not played)
    std::int64_t *seed;           // the seed of the game being played
    std::int64_t *frame;          // frames played in this game, the first frame included
    std::int64_t *score;          // the game's score
    std::int64_t *ships;          // ships left, the one in play included
    std::int64_t *wave;
    std::int64_t *shipsLost;
    std::int64_t *hyperspace;     // jumps, survived and failed
};

// The k-th seed (from 0) of game i of n: from the list, game i taking list[i], list[i+n],
// ... and starting over at list[i] when its share runs out; without a list base + i + k n
// (modulo 2^32).  The list holds at least n seeds.
std::uint32_t seedOf(const std::vector<std::uint32_t> &list, std::uint32_t base, int n, int i, long long k);

class GameVector {
public:
    // count games (at least 1), observed as form, actions from the reduced or the full list,
    // over `threads` threads (at least 1; no more than count are used).
    GameVector(int count, const ObsForm &form, bool fullActions, int maxFrames, bool autoreset, int threads,
               const StepArrays &out);

    int count() const { return static_cast<int>(slots_.size()); }
    int threads() const { return crew_->threads(); }

    // The seeds of the next reset and of the games after it (seedOf).
    void setSeeds(std::vector<std::uint32_t> list, std::uint32_t base);

    // Starts every game from its first seed and writes its first frame's observation.
    void reset();

    // True when step() may run: reset() was called and, without autoreset, no game is over.
    bool ready() const;

    // Plays one frame of every game with actions[i] (in 0..actionCount-1, checked by the
    // caller), or starts a finished game's next game; writes every array.
    void step(const std::int64_t *actions);

private:
    struct Slot {
        game::Game game;
        long long gamesStarted = 0;   // games this slot has started since reset
        std::uint32_t seed = 0;
        bool over = false;
    };

    void startGame(int i, long long k);
    void stepGame(int i, int keys);
    void drawObservation(int i);
    void writeInfo(int i);

    ObsForm form_;
    bool fullActions_;
    int maxFrames_;
    bool autoreset_;
    StepArrays out_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::uint32_t> seedList_;
    std::uint32_t seedBase_ = 1;
    bool started_ = false;
    std::unique_ptr<Crew> crew_;
};

// For the benchmark: count games from seeds 1.. played frames frames each with random
// actions of the reduced list, stepped and drawn only (the model's own speed), on
// `threads` threads.  Returns the frames played.
long long playModel(int count, int frames, int threads);

// For the benchmark, the model's side of a VectorEnv run: count games from seeds base,
// base + 1, ... stepped and drawn `steps` times, step k playing actions[(k mod rows) *
// count + i] (the reduced list) in game i, a finished game (game over, or maxFrames frames)
// starting its next seed at the next step as GameVector does, every game of a piece a
// thread claims (the crew's shares, as a GameVector's) stepped before the next step;
// nothing observed.  The same frames a GameVector
// plays with those actions, without the observations, the arrays and the threads'
// meeting at every step.  Returns the frames played.
long long replayModel(int count, std::uint32_t base, const std::int64_t *actions, int rows, int steps, int maxFrames,
                      int threads);

} // namespace gym
