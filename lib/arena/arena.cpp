// arena.cpp -- whole seeded runs in one process: the game model draws, a player answers
#include "arena/arena.h"

#include "ace/ace.h"

#include "cycle/cycle.h"
#include "game/game.h"
#include "game/random.h"
#include "run/run.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace arena {

using ace::AcePlayer;
using game::Game, game::GameTotals, game::LARGE, game::MEDIUM, game::RANDOM16_GAMES, game::Rng,
      game::SMALL, game::SaucerState, game::Ship, game::ShipState, game::Shot, game::collides,
      game::gameDraw, game::gameInit, game::gameStep, game::random16Game, game::rngNext, game::rngSeeded,
      game::saucerRadiusAgainstShip, game::shotRadiusAgainstShip, game::EVENT_HYPERSPACE_FAILED,
      game::EVENT_SHIP_LOST, game::MAX_SAUCER_SHOTS, game::MAX_SHIP_SHOTS;

namespace {

// Pairs each player with its name on the command line; PLAYER_NAMES has no entry for Program, so
// arenaPlayerName() gives "?" for it and arenaPlayerFromName() never yields it.
struct PlayerName {
    ArenaPlayer player;
    const char *name;
};

constexpr PlayerName PLAYER_NAMES[] = {
    {ArenaPlayer::Real, "real"},
    {ArenaPlayer::Idle, "idle"},
    {ArenaPlayer::Random, "random"},
    {ArenaPlayer::Spin, "spin"},
    {ArenaPlayer::Ace, "ace"},
};

// Checked as frame % PROGRESS_EVERY == 0, so a run of 3000 frames reports at 1024 and 2048 only,
// never at its own end.
constexpr int PROGRESS_EVERY = 1024;  // frames between progress calls

// The baselines' key bytes for frame number `frame` (from 1); random ones from the
// run's own generator, so a seed gives the same keys everywhere.
int baselineKeys(ArenaPlayer player, int frame, Rng &random)
{
    // Random keeps the generator's low five bits (0..31) beside KEY_ALWAYS; Spin fires only on
    // even frames, so frame 1 turns alone and frame 2 turns and fires; Idle and any other player
    // get KEY_ALWAYS alone.
    switch (player) {
    case ArenaPlayer::Random:
        return KEY_ALWAYS | static_cast<int>(rngNext(random) & 0x1F);
    case ArenaPlayer::Spin:
        return KEY_ALWAYS | KEY_LEFT | (frame % 2 == 0 ? KEY_FIRE : 0);
    default:
        return KEY_ALWAYS;
    }
}

} // namespace

const char *arenaPlayerName(ArenaPlayer player)
{
    // A linear walk of the table; a player not in it, such as Program, gives "?".
    for (const PlayerName &p : PLAYER_NAMES)
        if (p.player == player)
            return p.name;
    return "?";
}

bool arenaPlayerFromName(const std::string &name, ArenaPlayer *player)
{
    // An exact, case-sensitive match; on false *player is left as it was.
    for (const PlayerName &p : PLAYER_NAMES)
        if (name == p.name) {
            *player = p.player;
            return true;
        }
    return false;
}

// Resets the real player's state first: every run starts as a freshly started player.
// The real player answers through playFrame, the very cycle the main loop runs, and the
// key byte its next request would carry; the ace through a fresh AcePlayer, as the
// asteroids-ace program plays each frame.
RunResult playRun(ArenaPlayer player, std::uint32_t seed, int frames, const std::function<void(int)> &progress,
                  const std::function<void(int, int)> &onKeys, const FrameWatcher &onFrame)
{
    auto game = std::make_unique<Game>();
    gameInit(*game, seed);
    startQuietPlayer();
    std::unique_ptr<AcePlayer> ace = player == ArenaPlayer::Ace ? std::make_unique<AcePlayer>() : nullptr;
    // A generator of the run's own, built from the seed alone, so a seed always gives the same
    // baseline keys; the XOR keeps its seed apart from the one gameInit() gets.
    Rng random = rngSeeded(seed ^ 0xA5A5A5A5u);

    RunResult result{};
    result.player = player;
    result.seed = seed;
    // The answer to frame N is used by frame N+1's step, as in lock step, so the first step needs
    // a key byte of its own.
    int keys = KEY_ALWAYS;  // the first request presses nothing
    unsigned char packet[FRAME_SIZE];
    for (int frame = 1; frame <= frames; ++frame) {
        if (onKeys)
            onKeys(frame, keys);
        // Taken before gameStep() because countLoss() needs to know which shots were flying and
        // whether the saucer flew before the step; after it, a shot that hit the ship is already
        // unused.
        LossWitness before = lossWitness(*game);
        gameStep(*game, keys);
        if (game->events & EVENT_SHIP_LOST)
            countLoss(*game, before, &result);
        gameDraw(*game, packet);
        if (onFrame)
            onFrame(*game, packet, keys);
        // Counts the ship's state after the step, so the frame that loses the ship does not count.
        if (game->ship.state == ShipState::Alive)
            ++result.framesWithShip;

        if (player == ArenaPlayer::Real) {
            playFrame(packet);
            keys = requestKeyByte();
        } else if (ace) {
            // play() returns key bits only; KEY_ALWAYS is added here as for every other player.
            keys = KEY_ALWAYS | ace->play(packet, FRAME_SIZE);
        } else {
            keys = baselineKeys(player, frame, random);
        }
        if (progress && frame % PROGRESS_EVERY == 0)
            progress(frame);
    }

    result.frames = frames;
    arenaTally(*game, &result);
    return result;
}

LossWitness lossWitness(const Game &g)
{
    LossWitness w{};
    for (int i = 0; i < MAX_SHIP_SHOTS; ++i)
        w.shipShot[i] = g.shipShots[i].used;
    for (int i = 0; i < MAX_SAUCER_SHOTS; ++i)
        w.saucerShot[i] = g.saucerShots[i].used;
    w.saucerFlying = g.saucer.state == SaucerState::Flying;
    return w;
}

void countLoss(const Game &g, const LossWitness &before, RunResult *result)
{
    const Ship &ship = g.ship;
    // A shot that was flying, is gone, and lies on the ship: it went with the ship.
    auto shotTook = [&](const Shot &s, bool wasFlying) {
        // A shot counts only if it was used before the step, is unused now, and lies within the
        // ship's collision radius.
        return wasFlying && !s.used && collides(s.x, s.y, ship.x, ship.y, shotRadiusAgainstShip());
    };
    // The checks run in the order of the game's collision test, and each returns on its first
    // match, so each loss adds exactly one count; an asteroid is what is left when nothing else
    // fits.
    if (g.events & EVENT_HYPERSPACE_FAILED) {
        ++result->lostInJump;
        return;
    }
    for (int i = 0; i < MAX_SHIP_SHOTS; ++i)
        if (shotTook(g.shipShots[i], before.shipShot[i])) {
            ++result->lostToOwnShot;
            return;
        }
    for (int i = 0; i < MAX_SAUCER_SHOTS; ++i)
        if (shotTook(g.saucerShots[i], before.saucerShot[i])) {
            ++result->lostToSaucerShot;
            return;
        }
    // Uses the saucer's state before the step, since a saucer that hit the ship may no longer be
    // flying after it.
    if (before.saucerFlying && collides(g.saucer.x, g.saucer.y, ship.x, ship.y, saucerRadiusAgainstShip(g.saucer.small))) {
        ++result->lostToSaucer;
        return;
    }
    ++result->lostToAsteroid;
}

void arenaTally(const Game &g, RunResult *result)
{
    // Sums over every game of the run; the asteroid count adds the three sizes and the saucer
    // count both saucer kinds.
    GameTotals totals = gameTotals(g.games);
    result->games = totals.sum.number;
    result->score = totals.sum.score;
    result->bestGame = totals.best;
    result->shipsLost = totals.sum.shipsLost;
    result->asteroids = totals.sum.asteroids[LARGE] + totals.sum.asteroids[MEDIUM] + totals.sum.asteroids[SMALL];
    result->saucers = totals.sum.saucers[0] + totals.sum.saucers[1];
    result->shots = totals.sum.shotsFired;
    result->hyperspaceSurvived = totals.sum.hyperspaceSurvived;
    result->hyperspaceFailed = totals.sum.hyperspaceFailed;
}

const std::string &tablePlayerName(const std::vector<TablePlayer> &players, const RunResult &r)
{
    // Static, so the reference returned for an unmatched run stays valid after the call.
    static const std::string unknown = "?";
    for (const TablePlayer &p : players)
        if (p.plays(r))
            return p.name;
    return unknown;
}

void resultToFields(const RunResult &r, long long f[RESULT_FIELDS])
{
    // Layout: player, seed, then RUN_COUNTS in order, 19 counts and RESULT_FIELDS = 21;
    // resultFromFields() reads the same order, so both change with the list.
    f[0] = static_cast<long long>(r.player);
    f[1] = r.seed;
    int at = 2;
    for (const RunCount &count : RUN_COUNTS)
        f[at++] = r.*count.member;
}

RunResult resultFromFields(const long long f[RESULT_FIELDS])
{
    RunResult r{};
    r.player = static_cast<ArenaPlayer>(f[0]);
    r.seed = static_cast<std::uint32_t>(f[1]);
    int at = 2;
    for (const RunCount &count : RUN_COUNTS)
        r.*count.member = f[at++];
    return r;
}

// Built on the first call by walking the seeds from 1 up until every game has come.
const std::vector<std::uint32_t> &arenaGameSeeds()
{
    // Built once, on the first call; seeds are added in increasing order, so the list is sorted as
    // the binary_search and lower_bound below need.
    static const std::vector<std::uint32_t> seeds = [] {
        std::vector<std::uint32_t> found;
        std::vector<bool> seen(RANDOM16_GAMES, false);
        for (std::uint32_t seed = 1; found.size() < static_cast<std::size_t>(RANDOM16_GAMES); ++seed) {
            int game = random16Game(seed);
            if (!seen[game]) {
                seen[game] = true;
                found.push_back(seed);
            }
        }
        return found;
    }();
    return seeds;
}

namespace {

// A whole number of at most 10 digits and 2^32-1, the whole text; false otherwise.
bool seedNumber(const std::string &text, std::uint32_t *value)
{
    // At most ten digits keeps strtoull within range; "4294967296" passes this test and is refused
    // just below, and signs, spaces and an empty text never pass.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (v > std::numeric_limits<std::uint32_t>::max())
        return false;
    *value = static_cast<std::uint32_t>(v);
    return true;
}

bool firstOfItsGame(std::uint32_t seed)
{
    const std::vector<std::uint32_t> &games = arenaGameSeeds();
    return std::binary_search(games.begin(), games.end(), seed);
}

} // namespace

bool arenaSeedsFromText(const std::string &text, std::uint32_t firstSeed, bool distinct,
                        std::vector<std::uint32_t> *seeds, std::string *error)
{
    seeds->clear();
    // Caps both a count and the size of a range.
    constexpr std::uint32_t MOST = 100000000;  // a table no one can wait for
    if (text == "all") {
        *seeds = arenaGameSeeds();
        return true;
    }
    // "5-10" reads a = 5, b = 10; "-5" leaves an empty left part, which seedNumber() refuses.
    std::size_t dash = text.find('-');
    if (dash != std::string::npos) {
        std::uint32_t a = 0, b = 0;
        if (!seedNumber(text.substr(0, dash), &a) || !seedNumber(text.substr(dash + 1), &b) || a > b) {
            *error = "--seeds " + text + ": a range is two seeds A-B with A <= B";
            return false;
        }
        // A range holds b - a + 1 seeds: 0-99999999 is exactly 100000000 and passes, 0-100000000
        // fails.
        if (b - a >= MOST) {
            *error = "--seeds " + text + ": more than 100000000 seeds";
            return false;
        }
        // A 64-bit counter, so a range ending at 4294967295 stops instead of wrapping to 0.
        for (std::uint64_t s = a; s <= b; ++s)
            if (!distinct || firstOfItsGame(static_cast<std::uint32_t>(s)))
                seeds->push_back(static_cast<std::uint32_t>(s));
        // Only possible with distinct, since a range without it always holds at least one seed.
        if (seeds->empty()) {
            *error = "--seeds " + text + ": every seed of the range plays a game that a smaller seed plays";
            return false;
        }
        return true;
    }
    std::uint32_t count = 0;
    if (!seedNumber(text, &count) || count < 1 || count > MOST) {
        *error = "--seeds " + text + ": a count from 1 to 100000000, a range A-B, or all";
        return false;
    }
    if (!distinct) {
        // The last seed is firstSeed + count - 1; with firstSeed 4294967290 and count 7, 6 > 5 so
        // it is refused; count is at least 1 here, so count - 1 cannot wrap.
        if (count - 1 > std::numeric_limits<std::uint32_t>::max() - firstSeed) {
            *error = "--seeds " + text + ": the seeds would go past 4294967295";
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i)
            seeds->push_back(firstSeed + i);
        return true;
    }
    const std::vector<std::uint32_t> &games = arenaGameSeeds();
    // The first game whose smallest seed is at or above firstSeed; the next count of them are
    // taken.
    auto from = std::lower_bound(games.begin(), games.end(), firstSeed);
    if (static_cast<std::size_t>(games.end() - from) < count) {
        *error = "--seeds " + text + " --distinct: only " + std::to_string(games.end() - from) +
                 " games have their smallest seed at " + std::to_string(firstSeed) + " or above";
        return false;
    }
    seeds->assign(from, from + count);
    return true;
}

}  // namespace arena
