// games.cpp -- a vector of games stepped together on threads
#include "gym/games.h"

#include "game/rng.h"
#include "gym/actions.h"

#include <algorithm>

using game::EVENT_NEW_GAME, game::Game, game::GameStats, game::Phase, game::Rng, game::gameDraw, game::gameInit,
    game::gameStep, game::rngNext, game::rngSeeded;

namespace gym {

namespace {

// Writes v where it differs.  One cache line of a flags array holds 64 games' flags, which
// the threads would otherwise take from each other at every write (a step of 64 games on
// two threads was 4% slower); the figures too mostly stay as they were.
template <typename T, typename V>
inline void update(T &to, V v)
{
    // Compares in T, the array's own type, so a value of another type (an int score into a float
    // reward, a uint32 seed into an int64) is converted once before the test and the write.
    if (to != static_cast<T>(v))
        to = static_cast<T>(v);
}

} // namespace

std::uint32_t seedOf(const std::vector<std::uint32_t> &list, std::uint32_t base, int n, int i, long long k)
{
    if (list.empty())
        return base + static_cast<std::uint32_t>(i) + static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(n);
    // Game i's share is how many of list[i], list[i+n], ... lie inside the list, rounded up: with
    // 10 seeds and n 4, game 1 has (10 - 1 + 3) / 4 = 3 (list[1], list[5], list[9]), and its k = 3
    // comes back to list[1].
    long long share = (static_cast<long long>(list.size()) - i + n - 1) / n;   // list[i], list[i+n], ...
    return list[static_cast<std::size_t>(i + (k % share) * n)];
}

GameVector::GameVector(int count, const ObsForm &form, bool fullActions, int maxFrames, bool autoreset, int threads,
                       const StepArrays &out)
    : form_(form), fullActions_(fullActions), maxFrames_(maxFrames), autoreset_(autoreset), out_(out)
{
    for (int i = 0; i < count; ++i)
        slots_.push_back(std::make_unique<Slot>());
    // The crew counts the caller's thread, so one thread means no crew threads and run() calls the
    // job itself.
    crew_ = std::make_unique<Crew>(std::max(1, std::min(threads, count)));
}

void GameVector::setSeeds(std::vector<std::uint32_t> list, std::uint32_t base)
{
    // Read again by every startGame, so new seeds apply to each game started after this call, not
    // only at reset.
    seedList_ = std::move(list);
    seedBase_ = base;
}

bool GameVector::ready() const
{
    if (!started_)
        return false;
    if (autoreset_)
        return true;
    // Without autoreset one finished game blocks every step until the next reset.
    return std::none_of(slots_.begin(), slots_.end(), [](const std::unique_ptr<Slot> &s) { return s->over; });
}

// A game's k-th game from its seed: the first frame played with nothing pressed, as the
// server answers a player's first request.
void GameVector::startGame(int i, long long k)
{
    Slot &s = *slots_[i];
    // The next start of this slot, in step(), asks for seed k + 1.
    s.gamesStarted = k + 1;
    s.seed = seedOf(seedList_, seedBase_, count(), i, k);
    s.over = false;
    gameInit(s.game, s.seed);
    // Frame one with no keys, as the server answers a first request; its reward is 0.
    gameStep(s.game, 0);
    drawObservation(i);
    update(out_.reward[i], 0.0f);
    update(out_.terminated[i], false);
    update(out_.truncated[i], false);
    writeInfo(i);
}

// One frame: the points it scored, whether it showed "GAME OVER" or was the last allowed.
void GameVector::stepGame(int i, int keys)
{
    Slot &s = *slots_[i];
    int before = s.game.score;
    gameStep(s.game, keys);
    drawObservation(i);
    bool newGame = (s.game.events & EVENT_NEW_GAME) != 0;
    // When this frame began a new game, the score before belongs to the game that ended, so the
    // whole current score counts as the frame's points: before 1200 and now 20 gives 20, not
    // -1180.
    update(out_.reward[i], newGame ? s.game.score : s.game.score - before);
    bool terminated = s.game.phase == Phase::GameOver;
    bool truncated = s.game.framesPlayed >= static_cast<std::uint32_t>(maxFrames_);
    update(out_.terminated[i], terminated);
    update(out_.truncated[i], truncated);
    // Both may hold at once; either makes the next step start the next game.
    s.over = terminated || truncated;
    writeInfo(i);
}

// The frame just played, observed into game i's row: the frame itself is drawn in place.
void GameVector::drawObservation(int i)
{
    // Rows lie one after another, obsBytes(form_) bytes each.
    unsigned char *row = out_.obs + obsBytes(form_) * i;
    if (form_.kind == ObsKind::Frame) {
        gameDraw(slots_[i]->game, row);
        return;
    }
    // Other kinds draw into a frame buffer on the stack and read the observation from it.
    unsigned char packet[FRAME_SIZE];
    gameDraw(slots_[i]->game, packet);
    observe(packet, form_, row);
}

void GameVector::writeInfo(int i)
{
    const Slot &s = *slots_[i];
    // The counts come from the last entry of the game's games list.
    const GameStats &stats = s.game.games.back();
    update(out_.seed[i], s.seed);
    update(out_.frame[i], s.game.framesPlayed);
    update(out_.score[i], s.game.score);
    update(out_.ships[i], s.game.ships);
    update(out_.wave[i], s.game.wave);
    update(out_.shipsLost[i], stats.shipsLost);
    update(out_.hyperspace[i], stats.hyperspaceSurvived + stats.hyperspaceFailed);
}

void GameVector::reset()
{
    // Every slot starts from its first seed (k = 0) on whichever thread claims it.
    crew_->run(count(), [this](int from, int to) {
        for (int i = from; i < to; ++i) {
            startGame(i, 0);
            update(out_.autoreset[i], false);
        }
    });
    started_ = true;
}

void GameVector::step(const std::int64_t *actions)
{
    crew_->run(count(), [this, actions](int from, int to) {
        for (int i = from; i < to; ++i) {
            Slot &s = *slots_[i];
            // Written from s.over before startGame clears it: true exactly when this step started
            // a game and actions[i] was not played.
            update(out_.autoreset[i], s.over);
            if (s.over)
                startGame(i, s.gamesStarted);
            else
                stepGame(i, actionKeys(static_cast<int>(actions[i]), fullActions_));
        }
    });
}

long long playModel(int count, int frames, int threads)
{
    std::vector<std::unique_ptr<Game>> games;
    for (int i = 0; i < count; ++i) {
        games.push_back(std::make_unique<Game>());
        gameInit(*games.back(), static_cast<std::uint32_t>(i + 1));
    }
    Crew crew(std::max(1, std::min(threads, count)));
    crew.run(count, [&](int from, int to) {
        unsigned char packet[FRAME_SIZE];
        for (int i = from; i < to; ++i) {
            // Each game's actions come from its own generator seeded i + 1, so the frames played
            // do not depend on which thread runs it.
            Rng random = rngSeeded(static_cast<std::uint32_t>(i + 1));
            for (int f = 0; f < frames; ++f) {
                gameStep(*games[i], actionKeys(static_cast<int>(rngNext(random) % ACTION_COUNT), false));
                // The drawn frame is thrown away; only the cost of drawing is measured.
                gameDraw(*games[i], packet);
            }
        }
    });
    return static_cast<long long>(count) * frames;
}

long long replayModel(int count, std::uint32_t base, const std::int64_t *actions, int rows, int steps, int maxFrames,
                      int threads)
{
    struct Played {
        Game game;
        long long started = 0;
        bool over = false;
    };
    std::vector<std::unique_ptr<Played>> games;
    for (int i = 0; i < count; ++i)
        games.push_back(std::make_unique<Played>());
    auto start = [&](int i, unsigned char *packet) {   // as GameVector::startGame
        Played &p = *games[i];
        // No list: seeds base + i + k count, k counting this game's starts.
        gameInit(p.game, seedOf({}, base, count, i, p.started++));
        gameStep(p.game, 0);
        gameDraw(p.game, packet);
        p.over = false;
    };
    Crew crew(std::max(1, std::min(threads, count)));
    crew.run(count, [&](int from, int to) {
        unsigned char packet[FRAME_SIZE];
        for (int i = from; i < to; ++i)
            start(i, packet);
        // Each piece plays all steps of its own games before returning, with no meeting of threads
        // between steps.
        for (int k = 0; k < steps; ++k) {
            // Action rows repeat every rows steps: with rows 2, steps 0, 2, 4 play row 0.
            const std::int64_t *row = actions + static_cast<std::ptrdiff_t>(k % rows) * count;
            for (int i = from; i < to; ++i) {
                Played &p = *games[i];
                if (p.over) {
                    // As an autoreset step, starting the next game takes the whole step and plays
                    // no action.
                    start(i, packet);
                    continue;
                }
                gameStep(p.game, actionKeys(static_cast<int>(row[i]), false));
                gameDraw(p.game, packet);
                p.over = p.game.phase == Phase::GameOver || p.game.framesPlayed >= static_cast<std::uint32_t>(maxFrames);
            }
        }
    });
    // Start steps count as frames too, as each plays a first frame.
    return static_cast<long long>(count) * steps;
}

} // namespace gym
