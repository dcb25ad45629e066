// main.cpp -- asteroids-ace: the ace plays the game server over UDP for a ten-minute run
//
// The link as the player speaks it: an 8-byte request ("kelvor", the key byte, 0) after
// every frame, the newest of the 1026-byte frames that came, the request again after a
// silent second; the run ends after 601 seconds or at SIGINT/SIGTERM with a report on
// standard error.
#include "ace/ace.h"
#include "net/host.h"
#include "net/udp.h"
#include "version/version.h"
#include "wire/wire.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>

using ace::AceCounts, ace::AcePlayer;
using net::UDP_ERROR, net::UDP_INVALID, net::UDP_NOTHING, net::UdpEndpoint,
      net::hostCatchStopSignals, net::hostNowNs, net::hostStopRequested, net::udpClose,
      net::udpDotted, net::udpIsLoopback, net::udpOpen, net::udpParseAddress, net::udpReceive,
      net::udpSend;

namespace {

// ORed into every key byte by sendKeys, so even a request with no keys pressed carries this bit.
constexpr int KEY_ALWAYS = 0x40;            // set in every request's key byte, as the player sets it
constexpr long long SECOND_NS = 1000000000LL;
constexpr double RUN_SECONDS = 601;
constexpr char PROGRAM[] = "asteroids-ace";

// Defaults used when the command line leaves an option out; the port and seconds are range-checked
// by CLI11 before use.
struct Options {
    std::string address = "127.0.0.1";
    int port = LINK_PORT;
    double seconds = RUN_SECONDS;
};

// The request starts as all zero bytes, gets the request word copied in, then the key byte and a
// zero last byte; the result of udpSend is returned so main can end the run when sending fails.
bool sendKeys(int socket, const UdpEndpoint &server, int keys)
{
    unsigned char request[REQUEST_SIZE] = {};
    for (int i = 0; i < REQUEST_WORD_SIZE; ++i)
        request[i] = static_cast<unsigned char>(REQUEST_WORD[i]);
    request[REQUEST_KEYS_AT] = static_cast<unsigned char>(KEY_ALWAYS | keys);
    request[REQUEST_LAST_AT] = 0;
    return udpSend(socket, request, REQUEST_SIZE, server);
}

// Seconds are truncated before splitting, so 125.7 seconds prints as "2 min 05 sec".
void report(const AcePlayer &ace, double seconds, const char *why)
{
    const AceCounts &c = ace.counts();
    std::fprintf(stderr,
                 "%s: %s\n"
                 "  frames %lld, missed %lld, unreadable %lld\n"
                 "  shots %lld, hyperspace %lld, best score seen %d\n"
                 "  time %d min %02d sec\n",
                 PROGRAM, why, c.frames, c.framesMissed, c.badFrames, c.shotsFired, c.hyperspace, c.bestScore,
                 static_cast<int>(seconds) / 60, static_cast<int>(seconds) % 60);
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    CLI::App app{"asteroids-ace -- a second automatic player for asteroids-server: it plays a ten-minute run "
                 "over UDP and reports on standard error"};
    app.add_option("address", o.address, "the game server's IPv4 address, on loopback (default 127.0.0.1)");
    app.add_option("--port", o.port, "the game server's UDP port (default 1979)")->check(CLI::Range(1, 65535));
    app.add_option("--seconds", o.seconds, "length of the run in seconds (default 601)")->check(CLI::PositiveNumber);
    app.set_version_flag("--version", std::string(PROGRAM) + " " + ASTEROIDS_VERSION);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e);
    }

    UdpEndpoint server{};
    // Exit code 1 covers a bad or non-loopback address and a failed send or bad datagram; 2 is
    // kept for a socket that could not be opened.
    if (!udpParseAddress(o.address.c_str(), &server.address)) {
        std::fprintf(stderr, "%s: '%s' is not an IPv4 address\n", PROGRAM, o.address.c_str());
        return 1;
    }
    if (!udpIsLoopback(server.address)) {
        std::fprintf(stderr, "%s: %s is not on loopback (127.0.0.0/8): this player plays on loopback only\n", PROGRAM,
                     o.address.c_str());
        return 1;
    }
    // The port was checked to lie in 1..65535, so this narrowing cannot wrap.
    server.port = static_cast<std::uint16_t>(o.port);
    std::string error;
    int socket = udpOpen(server.address, 0, &error);
    if (socket == UDP_INVALID) {
        std::fprintf(stderr, "%s: no UDP socket: %s\n", PROGRAM, error.c_str());
        return 2;
    }
    // Installed before the loop so SIGINT or SIGTERM only sets the stop flag the loop polls, and
    // the report still gets written.
    hostCatchStopSignals();
    std::fprintf(stderr, "%s: playing %s:%d for %g seconds\n", PROGRAM, udpDotted(server.address).c_str(), o.port,
                 o.seconds);

    auto ace = std::make_unique<AcePlayer>();
    // One byte larger than a frame: an over-long datagram then arrives as FRAME_SIZE + 1 bytes and
    // is rejected, instead of being cut to exactly FRAME_SIZE and taken for a frame.
    std::unique_ptr<unsigned char[]> frame(new unsigned char[FRAME_SIZE + 1]);
    // Receives land in `frame`; only a datagram that passed every check is copied here, so a
    // rejected one never replaces the last good frame.
    std::unique_ptr<unsigned char[]> newest(new unsigned char[FRAME_SIZE]);
    const long long start = hostNowNs();
    // With the default 601 seconds this is start + 601e9 ns.
    const long long end = start + static_cast<long long>(o.seconds * SECOND_NS);
    int keys = 0;
    int exitCode = 0;
    const char *why = "the run is over";
    long long lastSend = 0;
    for (;;) {
        // 1. The keys decided for the last frame (the first request presses nothing).
        if (!sendKeys(socket, server, keys)) {
            std::fprintf(stderr, "%s: the request could not be sent to %s:%d\n", PROGRAM,
                         udpDotted(server.address).c_str(), o.port);
            why = "ended: the request could not be sent";
            exitCode = 1;
            break;
        }
        lastSend = hostNowNs();
        // 2. A frame within a second, then every frame that came after it: the newest counts.
        bool got = false;
        bool bad = false;
        for (;;) {
            long long now = hostNowNs();
            if (now >= end || hostStopRequested())
                break;
            // Before any frame, wait until the earlier of the run's end and one second after the
            // last send: sent at t and now at t+0.3 s, that is 0.7 s. Once a frame has come, a
            // zero wait only drains frames already queued.
            long long wait = got ? 0 : std::min(end - now, lastSend + SECOND_NS - now);
            if (wait < 0 && !got)
                break;   // a silent second: the request again
            UdpEndpoint from{};
            int n = udpReceive(socket, frame.get(), FRAME_SIZE + 1, &from, wait);
            if (n == UDP_NOTHING) {
                // With a frame in hand an empty queue means the newest has been found; without
                // one, the loop keeps waiting until the second since the request is up, then sends
                // it again.
                if (got || hostNowNs() >= lastSend + SECOND_NS)
                    break;
                continue;
            }
            if (n == UDP_ERROR) {
                std::fprintf(stderr, "%s: receiving from the server failed\n", PROGRAM);
                bad = true;
                break;
            }
            // Datagrams from any other address or port are dropped without ending the run.
            if (from.address != server.address || from.port != server.port)
                continue;   // not the server's
            // This also catches the FRAME_SIZE + 1 case that the larger buffer makes visible.
            if (n != FRAME_SIZE) {
                std::fprintf(stderr, "%s: the server sent a datagram of %d bytes, not a frame of %d: ending the run\n",
                             PROGRAM, n, FRAME_SIZE);
                bad = true;
                break;
            }
            std::copy(frame.get(), frame.get() + FRAME_SIZE, newest.get());
            got = true;
        }
        // A bad datagram is reported before a stop signal or the run's end is checked.
        if (bad) {
            why = "ended: the server sent what is not a frame";
            exitCode = 1;
            break;
        }
        if (hostStopRequested()) {
            why = "stopped by a signal";
            break;
        }
        if (hostNowNs() >= end)
            break;
        // 3. The ace plays the newest frame.
        if (got)
            keys = ace->play(newest.get(), FRAME_SIZE);
    }
    // A last request with no keys pressed; its result is not checked because the run ends either
    // way.
    sendKeys(socket, server, 0);
    udpClose(socket);
    // Reports the time actually played, which can fall short of --seconds after a signal or an
    // error.
    report(*ace, static_cast<double>(hostNowNs() - start) / SECOND_NS, why);
    return exitCode;
}
