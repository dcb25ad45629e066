// fake_platform.cpp -- the test back end of the platform seam: no operating system at all
#include "platform/fake_platform.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// The one state all fake calls share: tests set its fields before a call and read the counters,
// queues and recorded sends after it.
FakePlatform fakePlatform;

// Assigning a fresh default object clears the queues, the recorded sends, the onSend hook and the
// counters, and sets the clock back to 1000000.
void fakeReset() { fakePlatform = FakePlatform{}; }

int platStartup(std::uint16_t requested, std::uint16_t *granted)
{
    // Each request is kept even when start-up then fails, so a test can see every version asked
    // for.
    fakePlatform.startupRequests.push_back(requested);
    if (fakePlatform.startupRc != 0)
        return fakePlatform.startupRc;
    *granted = fakePlatform.grantedVersion != 0 ? fakePlatform.grantedVersion : requested;
    return 0;
}

void platCleanup() { ++fakePlatform.cleanups; }

int platLastError() { return fakePlatform.lastError; }

namespace {

// Leaves the code for platLastError and returns -1, the failure value of the int-returning calls.
int failWith(int code)
{
    fakePlatform.lastError = code;
    return -1;
}

} // namespace

PlatSocket platSocketUdp()
{
    if (fakePlatform.socketError != 0) {
        failWith(fakePlatform.socketError);
        return PLAT_INVALID_SOCKET;
    }
    // Any value other than PLAT_INVALID_SOCKET serves, since no fake call reads its socket
    // argument.
    return 3;
}

int platSetNonBlocking(PlatSocket)
{
    return fakePlatform.nonBlockingError != 0 ? failWith(fakePlatform.nonBlockingError) : 0;
}

int platBindAny(PlatSocket)
{
    return fakePlatform.bindError != 0 ? failWith(fakePlatform.bindError) : 0;
}

std::uint32_t platInetAddr(const char *text)
{
    // Dotted decimal a.b.c.d only, which is all the tests use.
    unsigned parts[4];
    int used = 0;
    if (std::sscanf(text, "%u.%u.%u.%u%n", &parts[0], &parts[1], &parts[2], &parts[3], &used) != 4 ||
        text[used] != '\0' || std::any_of(parts, parts + 4, [](unsigned p) { return p > 255; }))
        return PLAT_INADDR_NONE;
    std::uint8_t bytes[4] = {std::uint8_t(parts[0]), std::uint8_t(parts[1]), std::uint8_t(parts[2]),
                             std::uint8_t(parts[3])};
    std::uint32_t addr;
    std::memcpy(&addr, bytes, 4);
    return addr;
}

int platSendTo(PlatSocket, const void *data, int length, std::uint32_t addr, std::uint16_t port)
{
    FakeDatagram d;
    d.bytes.assign(static_cast<const std::uint8_t *>(data), static_cast<const std::uint8_t *>(data) + length);
    d.addr = addr;
    d.port = port;
    fakePlatform.sent.push_back(d);
    // The datagram is recorded and onSend runs before sendError is applied, so a failed send still
    // shows in sent and can still get a reply.
    if (fakePlatform.onSend)
        fakePlatform.onSend(d);
    if (fakePlatform.sendError != 0)
        return failWith(fakePlatform.sendError);
    return length;
}

int platRecv(PlatSocket, void *buf, int size)
{
    if (fakePlatform.incoming.empty())
        return failWith(PLAT_WSAEWOULDBLOCK);
    std::vector<std::uint8_t> d = std::move(fakePlatform.incoming.front());
    fakePlatform.incoming.pop_front();
    // An oversized datagram is used up: its first size bytes are copied, the rest dropped, and the
    // call fails with WSAEMSGSIZE.
    if (static_cast<int>(d.size()) > size) {
        std::memcpy(buf, d.data(), static_cast<size_t>(size));
        return failWith(PLAT_WSAEMSGSIZE);
    }
    std::memcpy(buf, d.data(), d.size());
    return static_cast<int>(d.size());
}

int platWaitReadable(PlatSocket, int timeoutMs)
{
    if (!fakePlatform.incoming.empty())
        return 1;
    // Nothing will ever arrive by itself: the wait times out at once and the clock
    // moves by the time it would have taken (a wait without a limit counts one second).
    if (timeoutMs == 0)
        return 0;
    ++fakePlatform.timedOutWaits;
    // Rounds up to whole seconds: 1500 ms moves the clock 2 seconds, 1 ms moves it 1.
    fakePlatform.calendarSeconds += static_cast<std::uint32_t>(timeoutMs < 0 ? 1 : (timeoutMs + 999) / 1000);
    return 0;
}

void platSleep(int ms) { fakePlatform.sleeps.push_back(ms); }

void platSystemTime(int *second, int *millisecond)
{
    *second = fakePlatform.utcSecond;
    *millisecond = fakePlatform.utcMillisecond;
}

std::uint32_t platCalendarSeconds()
{
    std::uint32_t now = fakePlatform.calendarSeconds;
    // The reading comes before the step, so with a step of 5 the reads give 1000000, 1000005,
    // 1000010.
    fakePlatform.calendarSeconds += fakePlatform.secondsPerCalendarRead;
    return now;
}

void platWaitKey() { ++fakePlatform.keyWaits; }
