// fake_platform.h -- the test back end of the platform seam, and the knobs tests turn
//
// Linked instead of the operating-system back end into the unit tests.  It keeps a
// queue of datagrams to hand over, records every datagram sent, runs a clock that
// only moves when told to (or when a wait times out), and can make every socket call
// fail.  fakeReset() brings it back to a socket layer that works.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

struct FakeDatagram {
    std::vector<std::uint8_t> bytes;
    std::uint32_t addr = 0;  // network byte order
    std::uint16_t port = 0;  // host order
};

struct FakePlatform {
    // Socket-layer start-up: 0 grants the version asked for; otherwise this version word.
    std::uint16_t grantedVersion = 0;
    int startupRc = 0;                      // non-zero: every start-up fails with it
    std::vector<std::uint16_t> startupRequests;
    int cleanups = 0;
    std::vector<int> sleeps;                // milliseconds of each platSleep

    // Error codes (0 = success) of the socket calls.
    int socketError = 0;
    int nonBlockingError = 0;
    int bindError = 0;
    int sendError = 0;                      // 10035 makes a send "would block"
    int lastError = 0;

    // Datagrams that platRecv hands over, oldest first; and what was sent.
    std::deque<std::vector<std::uint8_t>> incoming;
    std::vector<FakeDatagram> sent;
    std::function<void(const FakeDatagram &)> onSend;  // e.g. answer a request with a frame

    // The clock: calendar seconds and the UTC second/millisecond of the trace lines.
    std::uint32_t calendarSeconds = 1000000;
    int utcSecond = 0;
    int utcMillisecond = 0;
    std::uint32_t secondsPerCalendarRead = 0;  // moves the clock on every reading
    int timedOutWaits = 0;                     // waits with a time-out that found nothing; each moves the clock

    int keyWaits = 0;
};

extern FakePlatform fakePlatform;

// Back to a socket layer that works, an empty network and the clock at its start.
void fakeReset();
