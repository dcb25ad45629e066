// mainloop.h -- the program's state: command line, run clock, keys and decision flags
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <cstdio>

constexpr int PROGRAM_NAME_SIZE = 128;
constexpr std::uint32_t RUN_SECONDS = 601;  // the run ends once more than this has passed

// argv[0], at most 127 characters; the first %s of most messages.
extern char programName[PROGRAM_NAME_SIZE];

// Where every request goes (network byte order).
extern std::uint32_t serverAddress;

// The one UDP socket.
extern PlatSocket gameSocket;

// Calendar seconds at the start of the run, and at the end of the latest cycle.
extern std::uint32_t runStart;
extern std::uint32_t runNow;

// Key bits for the next request; only the low byte is sent.
extern int AstKeys;

// Decision flags: cleared before every decision cycle, set to 1 by the decisions.
extern int turnLeft;
extern int turnRight;
extern int wantFire;
extern int wantThrust;
extern int wantHyperspace;

// Where user-facing messages go: the standard error stream.
extern std::FILE *consoleOut;

// Reads the command line into programName, serverAddress, traceFile and traceFlags.
// A bad address or option ends the program (code 1) with the usage line.
void readCommandLine(int argc, char **argv);

// The player program: command line, start-up, the timed run, the statistics.
int playerMain(int argc, char **argv);

// Steps 3 to 7 of the cycle on the frame in framePacket: decode, track, clear the
// flags, decide, assemble AstKeys.  The main loop and the arena both play through it.
void playFrame();

// True once more than RUN_SECONDS have passed since runStart (unsigned, so a clock set
// back ends the run too).  Reads the clock into runNow.
bool runIsOver();

// Everything a run leaves behind set back to its start-up value (tables, counters,
// decoder state, keys, flags), so that one process can play several games.
void resetPlayerState();
