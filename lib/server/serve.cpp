// serve.cpp -- the serving loops: a frame every 16.25 ms, or one frame per request
#include "server/serve.h"

#include "net/host.h"
#include "display/recording.h"

#include <cstring>

namespace server {

using display::recordOf, display::recordingAppend;
using game::Game, game::gameDraw, game::gameStep;
using net::UDP_ERROR, net::UDP_NOTHING, net::UdpEndpoint, net::hostNowNs, net::hostStopRequested,
      net::udpReceive, net::udpSend;

namespace {

constexpr long long IDLE_WAIT_NS = 100000000;      // how often an idle loop looks for a stop
constexpr long long STATUS_EVERY_NS = 250000000;
constexpr int LATE_RESYNC_FRAMES = 8;              // further behind than this: skip ahead
constexpr int RECEIVE_BUFFER = 2048;

struct Loop {
    const ServerOptions &options;
    int socket;
    Game &g;
    ServerRun &run;
    std::FILE *record;
    const FrameObserver &observer;
    long long startNs = 0;
    long long lastStatusNs = 0;
    int keys = 0x40;              // the key byte in force, as sent
    UdpEndpoint client{};
    bool recordFailed = false;
};

bool limitReached(const Loop &l, long long now)
{
    if (l.options.frames != 0 && l.run.framesSent >= l.options.frames)
        return true;
    return l.options.seconds > 0 && l.run.started &&
           static_cast<double>(now - l.startNs) >= l.options.seconds * 1e9;
}

// One line on standard error, rewritten in place.
void showStatus(Loop &l, long long now, bool force)
{
    if (!l.options.statusLine || (!force && now - l.lastStatusNs < STATUS_EVERY_NS))
        return;
    l.lastStatusNs = now;
    long long s = l.run.started ? (now - l.startNs) / 1000000000LL : 0;
    std::fprintf(stderr, "\r%3lld:%02lld  frames %-7llu game %-3zu score %-6d ships %-3d wave %-3d  ",
                 s / 60, s % 60, static_cast<unsigned long long>(l.run.framesSent), l.g.games.size(),
                 l.g.score, l.g.ships, l.g.wave);
    std::fflush(stderr);
}

// Plays one frame with the keys in force, sends it to the latest client, shows it to the
// observer, records it.
void playFrame(Loop &l)
{
    unsigned char packet[FRAME_SIZE];
    gameStep(l.g, l.keys);
    gameDraw(l.g, packet);
    if (udpSend(l.socket, packet, FRAME_SIZE, l.client)) {
        l.run.framesSent += 1;
        if (l.observer)
            l.observer(l.g, packet, l.keys, l.run);
    } else {
        l.run.sendFailures += 1;
    }
    if (l.record != nullptr && !l.recordFailed &&
        !recordingAppend(l.record, recordOf(l.g, l.keys, l.g.framesPlayed - 1, packet)))
        l.recordFailed = true;
}

// Takes one datagram if one comes within timeoutNs.  A request sets the keys and the
// client; anything else is counted and dropped.  True when a request came.
bool takeRequest(Loop &l, long long timeoutNs)
{
    unsigned char buf[RECEIVE_BUFFER];
    UdpEndpoint from{};
    int n = udpReceive(l.socket, buf, sizeof buf, &from, timeoutNs);
    if (n == UDP_NOTHING || n == UDP_ERROR)   // an error (an ICMP echo, say) is not fatal
        return false;
    int keys = requestKeys(buf, n);
    if (keys < 0) {
        l.run.ignored += 1;
        return false;
    }
    l.run.requests += 1;
    l.keys = keys;
    l.client = from;
    if (!l.run.started) {
        l.run.started = true;
        l.startNs = hostNowNs();
    }
    return true;
}

// Frames at a steady 16.25 ms from the first request, whatever the player does.  A loop
// that has fallen far behind (a stopped process, say) takes up the beat from now instead
// of sending a burst of stale frames.
void runRealTime(Loop &l)
{
    while (!hostStopRequested() && !l.run.started)
        takeRequest(l, IDLE_WAIT_NS);
    long long next = l.startNs;
    while (!hostStopRequested()) {
        long long now = hostNowNs();
        if (limitReached(l, now))
            break;
        if (now >= next) {
            if (now - next > FRAME_NS) {
                l.run.lateFrames += 1;
                if (now - next > LATE_RESYNC_FRAMES * FRAME_NS)
                    next = now;
            }
            playFrame(l);
            next += FRAME_NS;
            showStatus(l, now, false);
            continue;
        }
        takeRequest(l, next - now);
    }
}

// One frame per request, answered at once with the keys of that request.
void runLockstep(Loop &l)
{
    while (!hostStopRequested() && !limitReached(l, hostNowNs())) {
        if (!takeRequest(l, IDLE_WAIT_NS))
            continue;
        playFrame(l);
        showStatus(l, hostNowNs(), false);
    }
}

} // namespace

int requestKeys(const unsigned char *data, int length)
{
    if (length != REQUEST_SIZE || std::memcmp(data, REQUEST_WORD, REQUEST_WORD_SIZE) != 0 || data[REQUEST_LAST_AT] != 0)
        return -1;
    return data[REQUEST_KEYS_AT];
}

// serveGame: called once by main after the socket is open and the game initialised.
// Leaves the run's counters in run and the games in g; flushes the recording.
int serveGame(const ServerOptions &options, int socket, Game &g, ServerRun &run, std::FILE *record,
              const FrameObserver &observer)
{
    Loop l{options, socket, g, run, record, observer};
    if (options.lockstep)
        runLockstep(l);
    else
        runRealTime(l);
    long long end = hostNowNs();
    run.seconds = run.started ? static_cast<double>(end - l.startNs) / 1e9 : 0.0;
    showStatus(l, end, true);
    if (options.statusLine)
        std::fputc('\n', stderr);
    if (record != nullptr && std::fflush(record) != 0)
        l.recordFailed = true;
    return l.recordFailed ? 3 : 0;
}

}  // namespace server
