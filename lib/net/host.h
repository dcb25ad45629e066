// host.h -- the server's other contacts with the OS: the clock, stop signals, the terminal
#pragma once

#include <cstdint>

namespace net {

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

// For a listening TCP socket: its port may be bound again while old connections linger,
// but never by a second listener at the same time; the connections it accepts keep at
// most sendBuffer bytes unsent, so that a peer that stops reading holds up little.
void hostListenOptions(int socket, int sendBuffer);

}  // namespace net
