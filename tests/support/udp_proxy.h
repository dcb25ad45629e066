// udp_proxy.h -- end-to-end tests: a seeded UDP proxy on loopback that loses, doubles,
// delays and reorders datagrams, each way on its own, and counts what it did
//
// The player talks to the proxy's address on port 1979 as if it were the server; the
// proxy forwards its datagrams from a socket of its own to the real server, and the
// server's answers back to the player.  Whether a datagram is lost, doubled, reordered or
// delayed depends only on the seed, the way and the datagram's place in that way's
// stream, so a seed gives the same disturbances whenever the datagrams come.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

// What happens to the datagrams going one way.  A datagram is lost, or else it may be
// sent twice; a kept one may be reordered (held back until the next one the same way
// has gone out, at most holdMs) or delayed (sent delayMs late).
struct Disturbance {
    double drop = 0;
    double duplicate = 0;
    double reorder = 0;
    double delay = 0;
    int holdMs = 30;
    int delayMs = 20;
};

// Everything lost both ways for a while: from the moment the proxy has sent the
// afterFrames-th datagram to the player, for milliseconds of real time.
struct Outage {
    int afterFrames = 0;     // 0: no outage
    int milliseconds = 0;
};

// What the proxy did to one way.
struct WayCounts {
    long received = 0;       // datagrams that came in
    long sent = 0;           // datagrams put out, second copies included
    long dropped = 0;        // lost by chance
    long duplicated = 0;     // sent twice
    long reordered = 0;      // held back for the next one to overtake
    long delayed = 0;
    long lostInOutage = 0;   // lost because the outage was on (coming in or going out)
    long sentAfterOutage = 0;
};

class UdpProxy {
public:
    // Listens on port 1979 of a loopback address of its own (address()); forwards to
    // serverAddress:serverPort.  Throws when it cannot bind.
    UdpProxy(const std::string &serverAddress, std::uint16_t serverPort,
             std::uint64_t seed, Disturbance toServer, Disturbance toPlayer, Outage outage = {});
    ~UdpProxy();
    UdpProxy(const UdpProxy &) = delete;
    UdpProxy &operator=(const UdpProxy &) = delete;

    // Stops: takes every datagram still waiting in its sockets, sends what it held back,
    // and ends its thread.  Call it once both ends are gone, then read the counts.
    void finish();

    // The address the player is to be given.
    const std::string &address() const { return address_; }

    const WayCounts &toServer() const { return ways_[TO_SERVER].counts; }
    const WayCounts &toPlayer() const { return ways_[TO_PLAYER].counts; }
    // The frame numbers (byte 1024) of the 1026-byte datagrams that came from the server,
    // and of those the player was sent, in order.
    const std::vector<int> &frameNumbersReceived() const { return framesIn_; }
    const std::vector<int> &frameNumbersSent() const { return framesOut_; }

private:
    enum { TO_SERVER = 0, TO_PLAYER = 1 };
    using Clock = std::chrono::steady_clock;
    struct Pending {
        std::vector<std::uint8_t> bytes;
        int copies;
        Clock::time_point due;
    };
    struct Way {
        Disturbance d;
        WayCounts counts;
        bool holding = false;
        Pending held;
        std::deque<Pending> delayed;   // in order of due time: one delay for all
    };

    void run();
    void takeAll(int way);
    void handle(int way, std::vector<std::uint8_t> bytes, Clock::time_point now);
    void emit(int way, const Pending &p, Clock::time_point now);
    void releaseDue(Clock::time_point now, bool all);
    bool outageOn(Clock::time_point now) const;
    double chance(int way, long index, int kind) const;

    std::string address_;
    int playerSide_ = -1;       // bound to address_:1979
    int serverSide_ = -1;       // bound to address_, a port of the system's choosing
    std::uint32_t serverAddress_ = 0;   // network byte order
    std::uint16_t serverPort_ = 0;
    std::uint32_t playerAddress_ = 0;
    std::uint16_t playerPort_ = 0;      // 0 until the player's first datagram
    std::uint64_t seed_;
    Way ways_[2];
    Outage outage_;
    bool outageStarted_ = false;
    Clock::time_point outageEnd_{};
    std::vector<int> framesIn_;
    std::vector<int> framesOut_;
    std::atomic<bool> stop_{false};
    bool finished_ = false;
    std::thread thread_;
};
