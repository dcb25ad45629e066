// program.h -- a program of the user's as a player: a lock-step game of its own over UDP
//
// For each run the arena binds the game link's port (LINK_PORT) of a loopback address of
// the run's own, starts the program with that address (and port) in its command, and
// answers each request at once with one frame of the seed's game, played with the
// request's keys, as the game server does in lock step.  After the run's frames the program is stopped.
#pragma once

#include "arena/arena.h"
#include "arena/pool.h"

#include <string>

namespace arena {

constexpr int PROGRAM_SILENCE_SECONDS = 20;   // default bound on a program's silence
constexpr int PROGRAM_STOP_GRACE_MS = 2000;   // SIGTERM, then this long, then SIGKILL

// A program as the command line names it, and where its runs keep their logs.
struct ArenaProgram {
    std::string name;
    std::string command;    // with {host} and {port} where the address goes
    int index = 0;          // its place in the table's programs (RunResult::program)
    std::string logDir;     // a log file per run: the program's standard output and error
    int silenceSeconds = PROGRAM_SILENCE_SECONDS;  // a run ends when no request comes this long
};

// Reads "NAME=COMMAND" of --program.  NAME is letters, digits, '_', '-' and '.', and none
// of the built-in players; COMMAND must name {host}.  False with *error set otherwise.
bool arenaProgramFromText(const std::string &text, ArenaProgram *program, std::string *error);

// The log file of a program's run on a seed.
std::string programLogPath(const ArenaProgram &program, std::uint32_t seed);

// Plays one run of `frames` frames of the seed with the program.  A run the program ends early comes back with its failure set,
// frames saying how many were played, and the games so far tallied.
RunResult playProgramRun(const ArenaProgram &program, std::uint32_t seed, int frames,
                         const std::function<void(int)> &progress = nullptr, const FrameWatcher &onFrame = nullptr);

// Plays a task of a table: a built-in player's run, or a program's.
RunResult playTask(const ArenaTask &task, int frames, const std::function<void(int)> &progress = nullptr);

// What a failed run says: "player NAME, seed S: exited with code 1 at frame 120 of
// 37000 (its output: PATH)"; empty for a complete run.
std::string runFailureText(const RunResult &r, const std::string &name, const std::string &logPath, int frames);

}  // namespace arena
