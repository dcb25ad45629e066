// arena.h -- whole seeded runs in one process: the game model draws, a player answers
//
// No sockets and no clock: each frame the model plays with the keys of the last answer,
// draws its packet, and the player answers with the key byte of its next request, just
// as the game server in lock step and the real player would over UDP.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Who answers the frames: the real player's cycle, or a baseline to compare it with.
enum class ArenaPlayer {
    Real,    // the player's own cycle: decode, track, clear the flags, decide, the keys
    Idle,    // never presses anything
    Random,  // random key bytes
    Spin,    // turns left for ever and fires every other frame
    Ace,     // the second player, lib/ace: the same cycle as the asteroids-ace program
};

// The name on the command line and in the tables, and back.
const char *arenaPlayerName(ArenaPlayer player);
bool arenaPlayerFromName(const std::string &name, ArenaPlayer *player);

// What one run achieved, over every game the run played.
struct RunResult {
    ArenaPlayer player;
    std::uint32_t seed;
    long long frames;             // frames played
    long long games;              // games started, the unfinished last one included
    long long score;              // points of all its games
    long long bestGame;           // the best single game's score
    long long shipsLost;
    long long asteroids;          // destroyed by the player, all sizes
    long long saucers;
    long long shots;
    long long hyperspaceSurvived;
    long long hyperspaceFailed;
    long long framesWithShip;     // frames in which the ship was in play

    bool operator==(const RunResult &) const = default;
};

// Every count of a RunResult, listed once: its key in the JSON (snake_case, as in every
// JSON the programs write) and its member.  Packing a result for pipes and MPI, the JSON,
// and reading the JSON back all walk this list.  required: a file without it is not an
// arena's (the first arenas wrote only these and the player and seed).
struct RunCount {
    const char *key;
    long long RunResult::*member;
    bool required;
};
inline constexpr RunCount RUN_COUNTS[] = {
    {"frames", &RunResult::frames, true},
    {"games", &RunResult::games, false},
    {"score", &RunResult::score, true},
    {"best_game", &RunResult::bestGame, false},
    {"ships_lost", &RunResult::shipsLost, true},
    {"asteroids_destroyed", &RunResult::asteroids, true},
    {"saucers_destroyed", &RunResult::saucers, false},
    {"shots_fired", &RunResult::shots, false},
    {"hyperspace_survived", &RunResult::hyperspaceSurvived, false},
    {"hyperspace_failed", &RunResult::hyperspaceFailed, false},
    {"frames_with_ship", &RunResult::framesWithShip, false},
};

// Plays one run of the given number of frames from the seed.  progress, when set, is
// called now and then with the frames played so far; onKeys, when set, with every
// frame's number (from 1) and the key byte that drove it.
RunResult playRun(ArenaPlayer player, std::uint32_t seed, int frames,
                  const std::function<void(int)> &progress = nullptr,
                  const std::function<void(int, int)> &onKeys = nullptr);

// One run of a table: a player on a seed.  A table is a list of them, every seed for
// the first player, then every seed for the next.
struct ArenaTask {
    ArenaPlayer player;
    std::uint32_t seed;
};

// A RunResult as whole numbers, to pass between processes (pipes, MPI messages): the
// player, the seed, then RUN_COUNTS in order.
constexpr int RESULT_FIELDS = 2 + static_cast<int>(std::size(RUN_COUNTS));
void resultToFields(const RunResult &result, long long fields[RESULT_FIELDS]);
RunResult resultFromFields(const long long fields[RESULT_FIELDS]);

// The seeds of a table, from the text of --seeds: a count "N" of seeds from firstSeed
// on, a range "A-B" (both included), or "all".  With distinct, only the seeds whose game
// no smaller seed from 1 on plays: a count then takes the next N of those, and "all" is
// always every game once, RANDOM16_GAMES seeds, the smallest seed of each.  Returns false
// with *error set for a text it cannot read or a choice without any seed.
bool arenaSeedsFromText(const std::string &text, std::uint32_t firstSeed, bool distinct,
                        std::vector<std::uint32_t> *seeds, std::string *error);

// The smallest seed of every game, in ascending order: RANDOM16_GAMES seeds.
const std::vector<std::uint32_t> &arenaGameSeeds();
