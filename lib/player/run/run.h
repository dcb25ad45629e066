// run.h -- the run's state: the program's name, the server, the run clock and the keys
//
// Every part of the player may include this header; it includes nothing of the player
// (only the link's facts, wire/wire.h).
// The main loop sets the name and the address at start-up, the cycle assembles AstKeys,
// the link sends them, and the run clock says when the ten minutes are over.
#pragma once

#include "wire/wire.h"

#include <cstdint>
#include <cstdio>

constexpr int PROGRAM_NAME_SIZE = 128;
constexpr std::uint32_t RUN_SECONDS = 601;  // the run ends once more than this has passed

// AstKeys bits: the link's KEY_* (wire/wire.h), and KEY_ALWAYS, set in every request.
constexpr int KEY_ALWAYS = 0x40;

// argv[0], at most 127 characters; the first %s of most messages.
extern char programName[PROGRAM_NAME_SIZE];

// Where every request goes (network byte order).
extern std::uint32_t serverAddress;

// Calendar seconds at the start of the run, and at the end of the latest cycle.
extern std::uint32_t runStart;
extern std::uint32_t runNow;

// Key bits for the next request; only the low byte is sent.
extern int AstKeys;

// Where user-facing messages go: the standard error stream.
extern std::FILE *consoleOut;

// The key byte of the next request: the low byte of AstKeys with KEY_ALWAYS.
unsigned char requestKeyByte();

// True once more than RUN_SECONDS have passed since runStart (unsigned, so a clock set
// back ends the run too).  Reads the clock (run/clock.h) into runNow.
bool runIsOver();
