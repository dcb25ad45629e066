// arena.h -- whole seeded runs in one process: the game model draws, a player answers
//
// No sockets and no clock: each frame the model plays with the keys of the last answer,
// draws its packet, and the player answers with the key byte of its next request, just
// as the game server in lock step and the real player would over UDP.  (A program of the
// user's plays over UDP itself: program.h.)
#pragma once

#include "game/game.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>


namespace arena {

// Who answers the frames: the real player's cycle, or a baseline to compare it with.
enum class ArenaPlayer {
    Real,    // the player's own cycle: decode, track, clear the flags, decide, the keys
    Idle,    // never presses anything
    Random,  // random key bytes
    Spin,    // turns left for ever and fires every other frame
    Ace,     // the second player, lib/ace: the same cycle as the asteroids-ace program
    Program, // a program of the user's over UDP (--program NAME=COMMAND; program.h)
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
    // How each ship was lost (they add up to shipsLost for the players the arena runs in
    // its own process; a program's run leaves them 0): which mover the game's collision
    // test found on the ship first, or a jump to hyperspace that failed.
    long long lostToAsteroid = 0;
    long long lostToSaucer = 0;   // the saucer flew into the ship
    long long lostToSaucerShot = 0;
    long long lostToOwnShot = 0;
    long long lostInJump = 0;
    long long program = -1;       // a Program's place in the table's programs; -1 for the others
    long long failure = 0;        // a RunFailure: why a program's run ended before its frames
    long long failureCode = 0;    // with PROGRAM_EXITED: its exit code, or minus the signal

    bool operator==(const RunResult &) const = default;
};

// Every field of a RunResult after the player and the seed, listed once: its key in the
// JSON (snake_case, as in every JSON the programs write), its member, and how the JSON
// holds it.  Packing a result for pipes and MPI walks the whole list; the JSON and reading
// it back walk the counts.  REQUIRED: a file without it is not an arena's (the first
// arenas wrote only these and the player and seed).  UNWRITTEN: passed between processes
// only (the JSON names a program's run by its player's name, a failure by its text).
// WHY: written only when the table is asked why ships were lost (--why), so that the JSON
// of a table that was not asked stays as it always was.
enum class RunKey { REQUIRED, OPTIONAL, UNWRITTEN, WHY };
struct RunCount {
    const char *key;
    long long RunResult::*member;
    RunKey json;
};
inline constexpr RunCount RUN_COUNTS[] = {
    {"frames", &RunResult::frames, RunKey::REQUIRED},
    {"games", &RunResult::games, RunKey::OPTIONAL},
    {"score", &RunResult::score, RunKey::REQUIRED},
    {"best_game", &RunResult::bestGame, RunKey::OPTIONAL},
    {"ships_lost", &RunResult::shipsLost, RunKey::REQUIRED},
    {"asteroids_destroyed", &RunResult::asteroids, RunKey::REQUIRED},
    {"saucers_destroyed", &RunResult::saucers, RunKey::OPTIONAL},
    {"shots_fired", &RunResult::shots, RunKey::OPTIONAL},
    {"hyperspace_survived", &RunResult::hyperspaceSurvived, RunKey::OPTIONAL},
    {"hyperspace_failed", &RunResult::hyperspaceFailed, RunKey::OPTIONAL},
    {"frames_with_ship", &RunResult::framesWithShip, RunKey::OPTIONAL},
    {"lost_to_asteroid", &RunResult::lostToAsteroid, RunKey::WHY},
    {"lost_to_saucer", &RunResult::lostToSaucer, RunKey::WHY},
    {"lost_to_saucer_shot", &RunResult::lostToSaucerShot, RunKey::WHY},
    {"lost_to_own_shot", &RunResult::lostToOwnShot, RunKey::WHY},
    {"lost_in_jump", &RunResult::lostInJump, RunKey::WHY},
    {"program", &RunResult::program, RunKey::UNWRITTEN},
    {"failure", &RunResult::failure, RunKey::UNWRITTEN},
    {"failure_code", &RunResult::failureCode, RunKey::UNWRITTEN},
};

// Why a program's run ended early; frames then says how far it came.
enum RunFailure { RUN_COMPLETE = 0, PROGRAM_NOT_STARTED, PROGRAM_EXITED, PROGRAM_SILENT };

// Shown every frame as it is played: the game, the packet drawn, the key byte that drove it.
using FrameWatcher = std::function<void(const game::Game &g, const unsigned char *packet, int keys)>;

// Plays one run of the given number of frames from the seed.  progress, when set, is
// called now and then with the frames played so far; onKeys, when set, with every
// frame's number (from 1) and the key byte that drove it; onFrame with every frame.
RunResult playRun(ArenaPlayer player, std::uint32_t seed, int frames,
                  const std::function<void(int)> &progress = nullptr,
                  const std::function<void(int, int)> &onKeys = nullptr, const FrameWatcher &onFrame = nullptr);

struct ArenaProgram;

// Sets in *result what the games of g achieved (games, score, best game, ships lost,
// asteroids, saucers, shots, hyperspace), as a run ends.
void arenaTally(const game::Game &g, RunResult *result);

// What the movers that can hit the ship were before a frame: enough for lossCause() to
// tell, after it, which of them took the ship.
struct LossWitness {
    bool shipShot[game::MAX_SHIP_SHOTS];
    bool saucerShot[game::MAX_SAUCER_SHOTS];
    bool saucerFlying;
};
LossWitness lossWitness(const game::Game &g);

// Why the ship was lost in the frame g has just played (EVENT_SHIP_LOST in its events),
// by the order of the game's collision test: a failed jump, then a shot of the ship's or
// the saucer's that was in flight and is gone with the ship under it, then the saucer on
// the ship, else an asteroid.  Called by playRun() after every frame that lost a ship;
// adds one to the matching count of *result.
void countLoss(const game::Game &g, const LossWitness &before, RunResult *result);

// One run of a table: a player on a seed.  A table is a list of them, every seed for
// the first player, then every seed for the next.
struct ArenaTask {
    ArenaPlayer player;
    std::uint32_t seed;
    const ArenaProgram *program = nullptr;   // for a Program: the table's own, alive while it plays
};

// "seed 12 (player spin)", for messages.
std::string arenaTaskName(const ArenaTask &task);

// A player of a table as it is named in the table and the JSON: a built-in player, or a
// program with its place in the table's programs.
struct TablePlayer {
    ArenaPlayer player;
    int program;        // -1 for a built-in player
    std::string name;
    bool plays(const RunResult &r) const { return r.player == player && r.program == program; }
};

// The name of the table's player that played the run.
const std::string &tablePlayerName(const std::vector<TablePlayer> &players, const RunResult &r);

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

}  // namespace arena
