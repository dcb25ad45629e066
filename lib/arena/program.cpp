// program.cpp -- a program of the user's as a player: a lock-step game of its own over UDP
#include "arena/program.h"

#include "game/game.h"
#include "net/host.h"
#include "net/udp.h"
#include "server/serve.h"
#include "wire/wire.h"
#include "workers/workers.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace arena {

using game::Game, game::ShipState, game::gameDraw, game::gameInit, game::gameStep;
using net::UDP_INVALID, net::UdpEndpoint, net::hostNowNs, net::udpClose, net::udpDotted,
      net::udpOpenOwnLoopback, net::udpReceive, net::udpSend;
using server::requestKeys;
using workers::programEnded, workers::programStart, workers::programStop;

namespace {

// Receive timeout of a wait for a request: after each empty 100 ms wait the loop checks whether
// the program has ended and whether it has been silent too long, so both are noticed within about
// this long.
constexpr long long LOOK_EVERY_NS = 100000000;   // how often a wait for a request looks at the program
// Progress is called at played frames 1024, 2048 and so on; a run shorter than 1024 frames never
// calls it.
constexpr int PROGRESS_EVERY = 1024;             // frames between progress calls

// The command with every {host} and {port} put in.
std::string commandFor(const std::string &command, const std::string &host, int port)
{
    std::string out;
    for (std::size_t i = 0; i < command.size();) {
        if (command.compare(i, 6, "{host}") == 0) {
            out += host;
            i += 6;
        } else if (command.compare(i, 6, "{port}") == 0) {
            out += std::to_string(port);
            i += 6;
        } else {
            out += command[i++];
        }
    }
    return out;
}

// "exited with code 3" / "killed by signal 9" into the exit code, or minus the signal.
int codeOf(const std::string &how)
{
    // Any other text, and exit code 0, both give 0. A signal comes back negative, "killed by
    // signal 9" giving -9, so runFailureText tells the two apart by the sign.
    int value = 0;
    if (std::sscanf(how.c_str(), "exited with code %d", &value) == 1)
        return value;
    if (std::sscanf(how.c_str(), "killed by signal %d", &value) == 1)
        return -value;
    return 0;
}

} // namespace

bool arenaProgramFromText(const std::string &text, ArenaProgram *program, std::string *error)
{
    // With no '=', npos makes name the whole text; the check below rejects it. A text of "a="
    // fails through the size test, as its command would be empty.
    std::size_t eq = text.find('=');
    std::string name = text.substr(0, eq);
    ArenaPlayer builtIn;
    if (eq == std::string::npos || name.empty() || text.size() == eq + 1) {
        *error = "--program " + text + ": give NAME=COMMAND, e.g. --program mine=\"./my-player {host}\"";
        return false;
    }
    // The name becomes part of a log file's path, so '/' is outside the set and a leading '.' is
    // refused.
    if (name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-.") !=
            std::string::npos ||
        name[0] == '.' || name.size() > 32) {
        *error = "--program " + text + ": a NAME is up to 32 letters, digits, '_', '-' and '.'";
        return false;
    }
    // builtIn is only scratch space for the lookup.
    if (arenaPlayerFromName(name, &builtIn)) {
        *error = "--program " + text + ": " + name + " is a built-in player; give the program a name of its own";
        return false;
    }
    program->name = name;
    program->command = text.substr(eq + 1);
    // Only {host} is required; {port} may be left out.
    if (program->command.find("{host}") == std::string::npos) {
        *error = "--program " + text + ": the command must take the address to play on as {host}";
        return false;
    }
    return true;
}

std::string programLogPath(const ArenaProgram &program, std::uint32_t seed)
{
    // With logDir "logs", name "mine" and seed 42 this gives "logs/mine-seed42.log"; the same
    // program and seed always give the same path.
    return program.logDir + "/" + program.name + "-seed" + std::to_string(seed) + ".log";
}

// The program plays frame n with the keys of its n-th request; the frame goes back to
// wherever that request came from.  While it waits for a request the arena looks now
// and then whether the program is still there.
RunResult playProgramRun(const ArenaProgram &program, std::uint32_t seed, int frames,
                         const std::function<void(int)> &progress, const FrameWatcher &onFrame)
{
    RunResult result{};
    result.player = ArenaPlayer::Program;
    result.program = program.index;
    result.seed = seed;
    std::string logPath = programLogPath(program, seed);
    std::error_code ignored;
    // A failure here is ignored.
    std::filesystem::create_directories(program.logDir, ignored);

    std::string error;
    std::uint32_t address = 0;
    // If the socket cannot be opened the program is not started, and pid -1 takes the same failure
    // path as a failed start.
    int socket = udpOpenOwnLoopback(LINK_PORT, &address, &error);
    int pid = socket == UDP_INVALID ? -1
                                    : programStart(commandFor(program.command, udpDotted(address), LINK_PORT),
                                                   logPath, &error);
    if (pid < 0) {
        udpClose(socket);
        result.failure = PROGRAM_NOT_STARTED;
        // The reason goes into the run's own log, the path that runFailureText points the user to.
        if (FILE *log = std::fopen(logPath.c_str(), "a")) {
            std::fprintf(log, "asteroids-arena: cannot start the program: %s\n", error.c_str());
            std::fclose(log);
        }
        return result;
    }

    auto game = std::make_unique<Game>();
    gameInit(*game, seed);
    unsigned char packet[FRAME_SIZE];
    unsigned char request[2048];
    // Reset on every valid request, so the bound measures time since the last request, not the
    // run's total time.
    long long silentSince = hostNowNs();
    // Widened before multiplying, since 20 seconds is 2e10 ns, past an int.
    long long bound = static_cast<long long>(program.silenceSeconds) * 1000000000LL;
    int played = 0;
    while (played < frames) {
        UdpEndpoint from{};
        int n = udpReceive(socket, request, sizeof request, &from, LOOK_EVERY_NS);
        // A timeout (n < 0) and a request that requestKeys rejects both count as silence, so
        // malformed packets do not reset silentSince.
        int keys = n >= 0 ? requestKeys(request, n) : -1;
        if (keys < 0) {
            std::string how;
            // Checked before the silence bound, so a program that has exited is reported as exited
            // even after a long silence.
            if (programEnded(pid, &how)) {
                result.failure = PROGRAM_EXITED;
                result.failureCode = codeOf(how);
                break;
            }
            if (hostNowNs() - silentSince > bound) {
                result.failure = PROGRAM_SILENT;
                break;
            }
            continue;
        }
        silentSince = hostNowNs();
        gameStep(*game, keys);
        gameDraw(*game, packet);
        // Sent back to the request's sender, whichever endpoint that was.
        udpSend(socket, packet, FRAME_SIZE, from);
        if (onFrame)
            onFrame(*game, packet, keys);
        ++played;
        // Counted after the step: the ship is alive at the end of this frame.
        if (game->ship.state == ShipState::Alive)
            ++result.framesWithShip;
        // Gets this run's frame count only; a caller playing several runs adds its own offset.
        if (progress && played % PROGRESS_EVERY == 0)
            progress(played);
    }
    // Reached on every path once the program has started, whether the run completed or failed.
    programStop(pid, PROGRAM_STOP_GRACE_MS);
    udpClose(socket);
    result.frames = played;
    // Tallied even after a failure, so the frames played so far still count.
    arenaTally(*game, &result);
    return result;
}

RunResult playTask(const ArenaTask &task, int frames, const std::function<void(int)> &progress)
{
    if (task.program != nullptr)
        return playProgramRun(*task.program, task.seed, frames, progress);
    return playRun(task.player, task.seed, frames, progress);
}

std::string arenaTaskName(const ArenaTask &task)
{
    return "seed " + std::to_string(task.seed) + " (player " +
           (task.program != nullptr ? task.program->name : std::string(arenaPlayerName(task.player))) + ")";
}

std::string runFailureText(const RunResult &r, const std::string &name, const std::string &logPath, int frames)
{
    std::string what;
    switch (r.failure) {
    case PROGRAM_NOT_STARTED:
        what = "could not be started";
        break;
    case PROGRAM_EXITED:
        // The sign of failureCode, set by codeOf, chooses between the exit and signal wordings.
        what = r.failureCode >= 0 ? "exited with code " + std::to_string(r.failureCode)
                                  : "was killed by signal " + std::to_string(-r.failureCode);
        break;
    case PROGRAM_SILENT:
        what = r.frames == 0 ? "never sent a request" : "fell silent";
        break;
    // RUN_COMPLETE and any other value give the empty text.
    default:
        return "";
    }
    // frames counts completed frames, so the failing one is the next: a program that exits after
    // 119 frames is reported "at frame 120".
    return "player " + name + ", seed " + std::to_string(r.seed) + ": " + what + " at frame " +
           std::to_string(r.frames + 1) + " of " + std::to_string(frames) + " (its output: " + logPath + ")";
}

}  // namespace arena
