// host.h -- the server's other contacts with the OS: the clock, stop signals, the terminal
#pragma once

#include <cstdint>

// Nanoseconds of a clock that never jumps; only differences are used.
long long hostNowNs();

// A seed for a run without --seed: different from run to run.
std::uint32_t hostSeed();

// From now on SIGINT and SIGTERM only ask the server to stop (hostStopRequested).
void hostCatchStopSignals();

// True once SIGINT or SIGTERM has arrived.
bool hostStopRequested();

// True when standard error is a terminal, where a status line can be kept up to date.
bool hostStderrIsTerminal();
