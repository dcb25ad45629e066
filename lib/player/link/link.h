// link.h -- the UDP link to the game server: socket-layer start-up and the two packets
#pragma once

#include "platform/platform.h"
#include "run/run.h"
#include "wire/wire.h"

// Silence after which the current request is sent again while waiting for a frame.
constexpr int RESEND_AFTER_MS = 1000;

// The request being sent, built afresh before every send.
extern unsigned char requestPacket[REQUEST_SIZE];

// The newest frame received.
extern unsigned char framePacket[FRAME_SIZE];

// Brings up the socket layer, negotiating the version; ends the program (code 1) when no
// version is usable.  Called once at start-up, after the trace file is open.
void startSockets();

// Sends a request carrying AstKeys to serverAddress:1979 and traces it (TRACE_KEYS).
// Returns when sent or refused as "would block"; any other failure ends the program.
void sendRequest(PlatSocket socket, unsigned char *request, int length);

// Waits for a frame and drains the socket, so that the buffer holds the newest one.
// While the server is silent the current request is sent again every second.  Returns
// false, without a new frame, when the run time ran out while waiting; a datagram of
// the wrong length ends the program.
bool receiveFrame(PlatSocket socket, unsigned char *frame, int size);
