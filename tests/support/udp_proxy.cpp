// udp_proxy.cpp -- end-to-end tests: the seeded loopback proxy between player and server
#include "support/udp_proxy.h"

#include "support/loopback.h"
#include "wire/wire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// This is the longest single poll wait, so run sees stop_ within about 10 ms.
constexpr int POLL_MS = 10;

// A loopback UDP socket bound to address:port; throws when it cannot be had.
int boundSocket(const std::string &address, std::uint16_t port)
{
    // A failed socket call and a failed bind share one throw. Because of the short-circuit, bind
    // runs only on a valid descriptor.
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    // inet_addr yields network byte order, as sin_addr expects.
    local.sin_addr.s_addr = inet_addr(address.c_str());
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&local), sizeof local) < 0) {
        if (s >= 0)
            close(s);
        throw std::runtime_error("udp proxy cannot bind " + address + ":" + std::to_string(port));
    }
    return s;
}

// A 64-bit bit mixer: the same input always gives the same output. This is what makes every
// decision repeatable from the seed.
std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

UdpProxy::UdpProxy(const std::string &serverAddress, std::uint16_t serverPort,
                   std::uint64_t seed, Disturbance toServer, Disturbance toPlayer, Outage outage)
    : seed_(seed), outage_(outage)
{
    ways_[TO_SERVER].d = toServer;
    ways_[TO_PLAYER].d = toPlayer;
    serverAddress_ = inet_addr(serverAddress.c_str());
    serverPort_ = serverPort;
    // The player side gets port 1979 on a loopback address of the proxy's own, written to
    // address_. The server side then binds that same address on a system-chosen port.
    playerSide_ = bindOwnLoopback(1979, &address_);
    try {
        serverSide_ = boundSocket(address_, 0);
    } catch (...) {
        // The first socket is closed before the exception goes on, so a failed constructor leaves
        // no descriptor open.
        close(playerSide_);
        throw;
    }
    // The thread starts last, so every field that run reads is set before it starts.
    thread_ = std::thread([this] { run(); });
}

UdpProxy::~UdpProxy()
{
    finish();
    close(playerSide_);
    close(serverSide_);
}

void UdpProxy::finish()
{
    // A second call is a no-op. This covers the destructor running after an explicit finish, and
    // it keeps the thread from being joined twice.
    if (finished_)
        return;
    finished_ = true;
    // stop_ is set before the join, so run leaves its loop within one poll wait.
    stop_ = true;
    thread_.join();
    // From here only this thread touches the ways. Datagrams still waiting in the sockets are
    // taken, then everything held or delayed is sent at once.
    takeAll(TO_SERVER);
    takeAll(TO_PLAYER);
    releaseDue(Clock::now(), true);
}

// A number in [0, 1) for one decision (kind) about the index-th datagram of a way.
double UdpProxy::chance(int way, long index, int kind) const
{
    // The seed and the way are mixed first, then index * 4 + kind is added. This gives each
    // datagram four distinct inputs, kinds 0 to 3; for example, index 5 with kind 2 gives 22.
    std::uint64_t h = splitmix(splitmix(seed_ * 2 + static_cast<std::uint64_t>(way)) +
                               static_cast<std::uint64_t>(index) * 4 + static_cast<std::uint64_t>(kind));
    // The top 53 bits divided by 2^53 give a number in [0, 1).
    return static_cast<double>(h >> 11) / 9007199254740992.0;
}

bool UdpProxy::outageOn(Clock::time_point now) const { return outageStarted_ && now < outageEnd_; }

void UdpProxy::run()
{
    while (!stop_) {
        pollfd p[2] = {{playerSide_, POLLIN, 0}, {serverSide_, POLLIN, 0}};
        int timeout = POLL_MS;
        Clock::time_point now = Clock::now();
        for (const Way &w : ways_) {
            auto until = [&](Clock::time_point due) {
                // duration_cast truncates, so 1 ms is added to wake after the due time rather than
                // just before it; 4.7 ms gives 4 + 1 = 5. A time already past clamps to 0, so poll
                // returns at once.
                auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
                timeout = std::max(0, std::min(timeout, static_cast<int>(ms)));
            };
            if (w.holding)
                until(w.held.due);
            if (!w.delayed.empty())
                until(w.delayed.front().due);
        }
        poll(p, 2, timeout);
        // Due datagrams are released before new ones are taken.
        releaseDue(Clock::now(), false);
        if (p[0].revents & POLLIN)
            takeAll(TO_SERVER);
        if (p[1].revents & POLLIN)
            takeAll(TO_PLAYER);
    }
}

// Takes every datagram waiting on the way's incoming socket.
void UdpProxy::takeAll(int way)
{
    // Datagrams going to the server arrive on the player-side socket; those going to the player
    // arrive on the server side.
    int s = way == TO_SERVER ? playerSide_ : serverSide_;
    for (;;) {
        std::vector<std::uint8_t> buf(65536);
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_DONTWAIT ends the loop once the socket is empty. The 65536-byte buffer holds any UDP
        // datagram.
        ssize_t n = recvfrom(s, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from),
                             &fromLength);
        if (n < 0)
            return;
        buf.resize(static_cast<std::size_t>(n));
        if (way == TO_SERVER) {
            // The player's address and port come from its latest datagram. The port stays in
            // network byte order and emit uses it as is.
            playerAddress_ = from.sin_addr.s_addr;
            playerPort_ = from.sin_port;
        }
        handle(way, std::move(buf), Clock::now());
    }
}

// Decides the fate of one datagram coming in on a way.
void UdpProxy::handle(int way, std::vector<std::uint8_t> bytes, Clock::time_point now)
{
    Way &w = ways_[way];
    // The index is taken before any decision, so every arriving datagram, even one lost in the
    // outage, takes its place in the stream.
    long index = w.counts.received++;
    if (way == TO_PLAYER && bytes.size() == FRAME_SIZE)
        framesIn_.push_back(bytes[FRAME_NUMBER_AT]);
    if (outageOn(now)) {
        w.counts.lostInOutage += 1;
        return;
    }
    // The decisions come in a fixed order: drop, duplicate, reorder, delay. A reordered datagram
    // is not also delayed.
    if (chance(way, index, 0) < w.d.drop) {
        w.counts.dropped += 1;
        return;
    }
    Pending p{std::move(bytes), 1, now};
    if (chance(way, index, 1) < w.d.duplicate) {
        p.copies = 2;
        w.counts.duplicated += 1;
    }
    // Only one datagram is held at a time. While one is held, a later reorder candidate skips the
    // hold and may still be delayed.
    if (!w.holding && chance(way, index, 2) < w.d.reorder) {
        w.counts.reordered += 1;
        // If no later datagram overtakes the held one, releaseDue sends it once holdMs has passed.
        p.due = now + std::chrono::milliseconds(w.d.holdMs);
        w.held = std::move(p);
        w.holding = true;
        return;
    }
    if (chance(way, index, 3) < w.d.delay) {
        w.counts.delayed += 1;
        p.due = now + std::chrono::milliseconds(w.d.delayMs);
        // Every datagram on a way gets the same delayMs, so due times never decrease and the front
        // is always the earliest.
        w.delayed.push_back(std::move(p));
        return;
    }
    emit(way, p, now);
}

// Sends a datagram on its way (unless the outage is on), then what was held for it to
// overtake.
void UdpProxy::emit(int way, const Pending &p, Clock::time_point now)
{
    Way &w = ways_[way];
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = way == TO_SERVER ? serverAddress_ : playerAddress_;
    to.sin_port = way == TO_SERVER ? htons(serverPort_) : playerPort_;
    int s = way == TO_SERVER ? serverSide_ : playerSide_;
    // Nothing goes to the player before playerPort_ is known. Such datagrams are neither sent nor
    // counted as lost.
    for (int c = 0; c < p.copies && (way == TO_SERVER || playerPort_ != 0); ++c) {
        // The outage is checked for each copy, so an outage that starts on the first copy loses
        // the second.
        if (outageOn(now)) {
            w.counts.lostInOutage += 1;
            continue;
        }
        sendto(s, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        w.counts.sent += 1;
        if (outageStarted_)
            w.counts.sentAfterOutage += 1;
        if (way == TO_PLAYER && p.bytes.size() == FRAME_SIZE)
            framesOut_.push_back(p.bytes[FRAME_NUMBER_AT]);
        // Second copies count toward afterFrames. With afterFrames 100, the 100th datagram sent to
        // the player starts the outage, and it lasts milliseconds from that moment.
        if (way == TO_PLAYER && !outageStarted_ && outage_.afterFrames > 0 && w.counts.sent >= outage_.afterFrames) {
            outageStarted_ = true;
            outageEnd_ = now + std::chrono::milliseconds(outage_.milliseconds);
        }
    }
    if (w.holding && &p != &w.held) {
        // The held datagram goes out right after the one that overtakes it. holding is cleared
        // before the nested emit, so it is sent only once.
        w.holding = false;
        Pending held = std::move(w.held);
        emit(way, held, now);
    }
}

// Sends the held and delayed datagrams that are due (all of them when all is set).
void UdpProxy::releaseDue(Clock::time_point now, bool all)
{
    for (int way = 0; way < 2; ++way) {
        Way &w = ways_[way];
        // When all is set, every delayed datagram goes out regardless of its due time.
        while (!w.delayed.empty() && (all || w.delayed.front().due <= now)) {
            Pending p = std::move(w.delayed.front());
            w.delayed.pop_front();
            emit(way, p, now);
        }
        // A hold that has expired is sent even though nothing has overtaken it.
        if (w.holding && (all || w.held.due <= now)) {
            w.holding = false;
            Pending held = std::move(w.held);
            emit(way, held, now);
        }
    }
}
