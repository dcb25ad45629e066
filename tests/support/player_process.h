// player_process.h -- end-to-end tests: the player program as a child process, and what a
// whole run of it leaves on its console and in its trace
//
// The Linux player and the Windows player under Wine share these: their console and
// trace differ only in the line end ("\n", or "\r\n" from a Windows text stream).
#pragma once

#include <cstdint>
#include <regex>
#include <string>
#include <vector>

// The regex text of the statistics' time line without its line end: minutes, and seconds
// in two digits.  A fast-clock run reports ten minutes and two seconds or more: a wait for
// a datagram, or a pause of the machine, lands in its 200-times clock as whole seconds.
inline const char *const TIME_LINE = "Time         = [0-9]+ min [0-5][0-9] sec";

// A whole run ends once more than 601 seconds have passed.
constexpr int WHOLE_RUN_SECONDS = 602;

// The first request of a run (no key) and its last one (hyperspace, thrust, left: 0x54).
extern const std::vector<std::uint8_t> IDLE_REQUEST;
extern const std::vector<std::uint8_t> LAST_REQUEST;

// The seconds of the last time line on the console, or -1 without one.
int printedRunSeconds(const std::string &console);

// The value of a statistics line ("FrameCounter = 12"), or -1 without one.
int printedStatistic(const std::string &console, const std::string &name);

// One run of a player: its argv (the program, or Wine's loader and the program) with the
// address, "-F=" a trace file and "-T=" flags after it; standard input from stdinPath.
// A player never writes standard output (checked).  Waits generously for its end.
struct PlayerRun {
    int exitCode;
    std::string console;   // standard error
    std::string trace;
};
PlayerRun runPlayerProgram(std::vector<std::string> argv, const std::string &name, const std::string &address,
                           const std::string &flags, const std::string &stdinPath = "/dev/null");

// A whole run: exit code 0, its statistics (MaxObjects matching the regex maxObjects),
// the time line of ten minutes or more, and the key prompt last, every line ending in eol.
void expectWholeRun(const PlayerRun &run, const std::string &eol, const std::string &maxObjects);

// A datagram of the wrong length ends the run at once: exit code 1, no statistics, and
// the trace's last line is the socket's error 10040 (WSAEMSGSIZE).
void expectEndedByWrongLength(const PlayerRun &run, const std::string &eol);
