// mainloop.h -- the player program: command line, the socket, the timed main loop
#pragma once

#include "platform/platform.h"

// The one UDP socket.
extern PlatSocket gameSocket;

// Reads the command line into programName, serverAddress, traceFile and traceFlags.
// A bad address or option ends the program (code 1) with the usage line.
void readCommandLine(int argc, char **argv);

// The player program: command line, start-up, the timed run, the statistics.
int playerMain(int argc, char **argv);
