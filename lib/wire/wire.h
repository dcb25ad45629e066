// wire.h -- the game link's datagrams: a frame's bytes, a request's bytes, the key bits
//
// The one home of these facts.  The player, the game server, the game model, the viewer,
// the bridge inside MAME (bridge.lua) and the pages' drawing script (draw.js) all take
// them from here; the Lua and JavaScript tables are written from this file at build time
// (wire.cmake), so each line below keeps the form `constexpr int NAME = VALUE;`.
#pragma once

// A frame, server to player: the vector generator's display list (LIST_WORDS
// little-endian words), the frame number (mod 256), a spare byte.
constexpr int LIST_WORDS = 512;
constexpr int FRAME_NUMBER_AT = 1024;
constexpr int FRAME_SIZE = 1026;

// A request, player to server: the word "kelvor", the key byte, 0.  Any other datagram
// is no request.
constexpr char REQUEST_WORD[] = "kelvor";
constexpr int REQUEST_WORD_SIZE = 6;
constexpr int REQUEST_KEYS_AT = 6;
constexpr int REQUEST_LAST_AT = 7;
constexpr int REQUEST_SIZE = 8;

// The key bits of a request's key byte: the arcade's buttons.  Other bits press nothing.
constexpr int KEY_HYPERSPACE = 0x01;
constexpr int KEY_FIRE = 0x02;
constexpr int KEY_THRUST = 0x04;
constexpr int KEY_RIGHT = 0x08;
constexpr int KEY_LEFT = 0x10;

// The game server's port, the arcade's year.
constexpr int LINK_PORT = 1979;

// The words that say a program serves the link, in its start line on standard error
// ("asteroids-server: lock-step game on 127.0.0.1:1979, seed 0"): whoever starts a
// server waits for them (the tests, ./run, which reads them from this line).
constexpr char SERVING_WORDS[] = " game on ";

static_assert(FRAME_NUMBER_AT == 2 * LIST_WORDS && FRAME_SIZE == FRAME_NUMBER_AT + 2);
static_assert(sizeof REQUEST_WORD == REQUEST_WORD_SIZE + 1 && REQUEST_KEYS_AT == REQUEST_WORD_SIZE);
static_assert(REQUEST_LAST_AT == REQUEST_KEYS_AT + 1 && REQUEST_SIZE == REQUEST_LAST_AT + 1);
