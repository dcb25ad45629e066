// watch.h -- the live view: an HTTP server on loopback with a page that shows the game as it is played
//
// asteroids-server --watch [ADDRESS:]PORT serves, beside the game link:
//   GET /         the page (watch.html with the viewer's drawing script)
//   GET /stream   the frames as Server-Sent Events: "hello" (the shape table), then "frame"
//                 per frame: the packet as sent, the pages' record, score, ships, wave,
//                 game, keys, frames per second and late frames
//   GET /shapes   the shape table as it stands
// Anything else gets a 4xx answer.  The HTTP server runs on threads of its own; the game
// loop reaches it only through feedOffer (feed.h).
#pragma once

#include "game/game.h"
#include "net/link_report.h"

#include <cstdint>
#include <string>

namespace watch {

// Reads "PORT" or "ADDRESS:PORT" (port 0: the system's choice); the address defaults to
// fallback.  False with the reason in *error for text that is neither, or an address off
// loopback.
bool watchParse(const std::string &text, std::uint32_t fallback, std::uint32_t *address, std::uint16_t *port,
                std::string *error);

// Binds the HTTP port and starts the feed and the HTTP server's threads.  False with the
// reason in *error when the port cannot be bound (nothing is left running then).
bool watchStart(std::uint32_t address, std::uint16_t port, bool lockstep, std::uint32_t seed, std::string *error);

// The port the HTTP server listens on (after watchStart).
std::uint16_t watchPort();

// Called by the game loop after every frame sent, with the frame's packet, the keys in
// force and the link's counters: hands the frame to the feed and returns at once.
void watchFrame(const game::Game &g, const unsigned char *packet, int keys, const net::LinkCounts &run);

// Stops the HTTP server and the feed; the pages' streams end.
void watchStop();

}  // namespace watch
