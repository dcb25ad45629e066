// main.cpp -- asteroids-server: the arcade game Asteroids served over UDP on loopback
#include "game/game.h"
#include "net/host.h"
#include "net/udp.h"
#include "display/recording.h"
#include "server/report.h"
#include "server/serve.h"
#include "version/version.h"
#include "wire/wire.h"
#include "watch/watch.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>

using display::recordingCreate;
using game::Game, game::gameInit;
using net::UDP_INVALID, net::hostCatchStopSignals, net::hostSeed, net::hostStderrIsTerminal,
      net::linkModeName, net::udpClose, net::udpDotted, net::udpIsLoopback, net::udpLocalPort,
      net::udpOpen, net::udpParseAddress;
using server::FrameObserver, server::ServerOptions, server::ServerRun, server::reportJson,
      server::reportText, server::serveGame;
using watch::watchFrame, watch::watchParse, watch::watchPort, watch::watchStart, watch::watchStop;

namespace {

// --watch: the live view's address, when asked for.
struct WatchAddress {
    bool on = false;
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// The options into o and w; exits through CLI11 on --help or a bad command line.
int readOptions(int argc, char **argv, ServerOptions &o, WatchAddress &w)
{
    CLI::App app{"asteroids-server -- the 1979 arcade game Asteroids, served over UDP to asteroids-player"};
    std::string bind = "127.0.0.1";
    std::uint32_t seed = 0;
    app.set_version_flag("--version", std::string("asteroids-server ") + ASTEROIDS_VERSION);
    app.add_option("--bind", bind, "loopback address to listen on (127.0.0.0/8)")->capture_default_str();
    app.add_option("--port", o.port, "UDP port; 0 lets the system choose")->capture_default_str();
    app.add_flag("--lockstep", o.lockstep, "one frame per request, answered at once (tests, fast runs)");
    // Zero here is only a placeholder: whether --seed was given is read from its option's count,
    // so an explicit --seed 0 is kept as 0 rather than replaced by hostSeed().
    CLI::Option *seedOption = app.add_option("--seed", seed, "seed of the game's random numbers (default: from the clock)");
    app.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", o.seconds, "stop this many seconds after the first request")->check(CLI::PositiveNumber);
    app.add_option("--report", o.reportFile, "also write the report as JSON to this file");
    app.add_option("--record", o.recordFile, "record every frame sent and its keys (docs/recording.md)");
    std::string watch;
    CLI::Option *watchOption = app.add_option("--watch", watch, "[ADDRESS:]PORT: serve a live view of the game over HTTP "
                                              "(on --bind's address unless one is given; loopback only)");
    bool statusLine = false;
    app.add_flag("--status-line", statusLine, "keep the status line on standard error even where it is no terminal "
                 "(a pipe to a program that shows it on one)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // app.exit() prints the help, version or error text; its zero result (--help, --version)
        // becomes -1, which main turns into exit 0 without serving, and any other parse error
        // becomes 1.
        return app.exit(e) == 0 ? -1 : 1;
    }
    if (!udpParseAddress(bind.c_str(), &o.bindAddress) || !udpIsLoopback(o.bindAddress)) {
        std::fprintf(stderr, "asteroids-server: --bind %s: only loopback addresses (127.x.x.x) are served\n",
                     bind.c_str());
        return 1;
    }
    std::string error;
    w.on = watchOption->count() > 0;
    // watchParse is handed the bind address for a value that names only a port; a value it cannot
    // use ends the command line with 1.
    if (w.on && !watchParse(watch, o.bindAddress, &w.address, &w.port, &error)) {
        std::fprintf(stderr, "asteroids-server: --watch %s: %s\n", watch.c_str(), error.c_str());
        return 1;
    }
    o.seed = seedOption->count() > 0 ? seed : hostSeed();
    // The status line is on when forced with --status-line or when standard error is a terminal.
    o.statusLine = statusLine || hostStderrIsTerminal();
    return 0;
}

// The result is the stream's state after the write, so a file that could not be opened or written
// gives false, which main reports with exit code 3.
bool writeJson(const std::string &path, const nlohmann::json &j)
{
    std::ofstream out(path);
    out << j.dump(2) << '\n';
    return static_cast<bool>(out);
}

} // namespace

// Exit codes: 0 done, 1 a command line it cannot use, 2 no socket or no live view, 3 a recording
// or report that cannot be written; otherwise serveGame's result is returned.
int main(int argc, char **argv)
{
    ServerOptions options;
    WatchAddress watch;
    int rc = readOptions(argc, argv, options, watch);
    if (rc != 0)
        return rc < 0 ? 0 : rc;

    std::string error;
    // With port 0 the system picks the port; the greeting reads it back through udpLocalPort, so
    // it shows the real one.
    int socket = udpOpen(options.bindAddress, options.port, &error);
    if (socket == UDP_INVALID) {
        std::fprintf(stderr, "asteroids-server: cannot listen on port %u: %s\n", options.port, error.c_str());
        return 2;
    }
    // The live view starts after the game socket, so a failure here closes that socket before
    // exiting with 2.
    if (watch.on && !watchStart(watch.address, watch.port, options.lockstep, options.seed, &error)) {
        std::fprintf(stderr, "asteroids-server: --watch: %s\n", error.c_str());
        udpClose(socket);
        return 2;
    }
    std::FILE *record = nullptr;
    if (!options.recordFile.empty()) {
        record = recordingCreate(options.recordFile, options.seed);
        if (record == nullptr) {
            std::fprintf(stderr, "asteroids-server: cannot write the recording %s\n", options.recordFile.c_str());
            watchStop();
            return 3;
        }
    }
    std::fprintf(stderr, "asteroids-server: %s%s%s:%u, seed %u\n", linkModeName(options.lockstep), SERVING_WORDS,
                 udpDotted(options.bindAddress).c_str(), udpLocalPort(socket), options.seed);
    if (watch.on)
        std::fprintf(stderr, "asteroids-server: watch it at http://%s:%u/\n", udpDotted(watch.address).c_str(),
                     watchPort());

    hostCatchStopSignals();
    static Game game;
    // The same seed is printed in the greeting, passed to watchStart and handed to
    // recordingCreate.
    gameInit(game, options.seed);
    ServerRun run;
    FrameObserver observer;
    if (watch.on)
        observer = watchFrame;
    // serveGame's return becomes the exit code; run and game keep what the reports read
    // afterwards.
    rc = serveGame(options, socket, game, run, record, observer);
    watchStop();
    udpClose(socket);
    // fclose is checked because it writes out what is still buffered; a failure there also makes
    // the exit code 3.
    if (record != nullptr && std::fclose(record) != 0)
        rc = 3;
    if (rc == 3)
        std::fprintf(stderr, "asteroids-server: the recording %s is incomplete\n", options.recordFile.c_str());

    // The text report is printed whatever rc is, even after a recording failure; a JSON report
    // that cannot be written sets rc to 3.
    std::fputs(reportText(options, run, game).c_str(), stdout);
    std::fflush(stdout);
    if (!options.reportFile.empty() && !writeJson(options.reportFile, reportJson(options, run, game))) {
        std::fprintf(stderr, "asteroids-server: cannot write the report %s\n", options.reportFile.c_str());
        rc = 3;
    }
    return rc;
}
