// serve.h -- serving the game over UDP: the real-time and the lock-step loop
#pragma once

#include "game/game.h"
#include "net/link_report.h"
#include "net/udp.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace server {

constexpr long long FRAME_NS = 16250000;    // 16.25 ms: about 61.5 frames per second

struct ServerOptions {
    std::uint32_t bindAddress = 0x7F000001;  // 127.0.0.1
    std::uint16_t port = 1979;
    bool lockstep = false;
    std::uint32_t seed = 0;
    std::uint64_t frames = 0;     // stop after this many frames; 0: no limit
    double seconds = 0;           // stop after this much time from the first request; 0: none
    std::string reportFile;       // JSON report, or empty
    std::string recordFile;       // recording, or empty
    bool statusLine = false;      // keep a status line on standard error
};

// What the server saw of the run, beside the games themselves.
struct ServerRun : net::LinkCounts {
    bool started = false;                // a first request came
};

// The key byte of a request (exactly "kelvor", the key byte, 0), or -1 when the
// datagram is no request.
int requestKeys(const unsigned char *data, int length);

// Told of every frame sent: its packet and the key byte it was played with.
using FrameObserver =
    std::function<void(const game::Game &g, const unsigned char *packet, int keys, const ServerRun &run)>;

// Serves the game on an open socket until a limit or a stop signal; the game, the run
// and the recording (if f is not null) hold everything that happened; observer (if set)
// sees every frame sent.  Returns 0, or 3 when the recording could not be written.
int serveGame(const ServerOptions &options, int socket, game::Game &g, ServerRun &run, std::FILE *record,
              const FrameObserver &observer = {});

}  // namespace server
