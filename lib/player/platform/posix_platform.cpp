// posix_platform.cpp -- the platform seam on POSIX sockets, clocks and terminals
//
// Errors are reported as Windows Sockets numbers (errno mapped), and the socket layer
// start-up grants whatever version is asked for, so the player's negotiation and its
// trace lines run the same way as on Windows.
#include "platform/platform.h"
#include "platform/clock_rate.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

namespace {

int lastError = 0;

// errno as the Windows Sockets number a Windows player would have seen.
int wsaFromErrno(int e)
{
    switch (e) {
    case 0: return 0;
    case EWOULDBLOCK: return PLAT_WSAEWOULDBLOCK;
#if EAGAIN != EWOULDBLOCK
    case EAGAIN: return PLAT_WSAEWOULDBLOCK;
#endif
    case EINTR: return 10004;           // WSAEINTR
    case EBADF: return 10009;           // WSAEBADF
    case EACCES: return 10013;          // WSAEACCES
    case EFAULT: return 10014;          // WSAEFAULT
    case EINVAL: return 10022;          // WSAEINVAL
    case EMFILE: case ENFILE: return 10024; // WSAEMFILE
    case ENOTSOCK: return 10038;        // WSAENOTSOCK
    case EDESTADDRREQ: return 10039;    // WSAEDESTADDRREQ
    case EMSGSIZE: return PLAT_WSAEMSGSIZE;
    case EPROTOTYPE: return 10041;      // WSAEPROTOTYPE
    case ENOPROTOOPT: return 10042;     // WSAENOPROTOOPT
    case EPROTONOSUPPORT: return 10043; // WSAEPROTONOSUPPORT
    case EOPNOTSUPP: return 10045;      // WSAEOPNOTSUPP
    case EAFNOSUPPORT: return 10047;    // WSAEAFNOSUPPORT
    case EADDRINUSE: return 10048;      // WSAEADDRINUSE
    case EADDRNOTAVAIL: return 10049;   // WSAEADDRNOTAVAIL
    case ENETDOWN: return 10050;        // WSAENETDOWN
    case ENETUNREACH: return 10051;     // WSAENETUNREACH
    case ENOBUFS: case ENOMEM: return 10055; // WSAENOBUFS
    case ECONNREFUSED: return 10061;    // WSAECONNREFUSED
    case EHOSTUNREACH: return 10065;    // WSAEHOSTUNREACH
    default: return 10000 + e;          // no Windows counterpart: keep errno visible
    }
}

int fail()
{
    lastError = wsaFromErrno(errno);
    return -1;
}

} // namespace

int platStartup(std::uint16_t requested, std::uint16_t *granted)
{
    *granted = requested;
    return 0;
}

void platCleanup() {}

int platLastError() { return lastError; }

PlatSocket platSocketUdp()
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        fail();
        return PLAT_INVALID_SOCKET;
    }
    return s;
}

int platSetNonBlocking(PlatSocket s)
{
    int fd = static_cast<int>(s);
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return fail();
    return 0;
}

int platBindAny(PlatSocket s)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    if (bind(static_cast<int>(s), reinterpret_cast<sockaddr *>(&local), sizeof local) < 0)
        return fail();
    return 0;
}

std::uint32_t platInetAddr(const char *text) { return inet_addr(text); }

int platSendTo(PlatSocket s, const void *data, int length, std::uint32_t addr, std::uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = addr;
    ssize_t n = sendto(static_cast<int>(s), data, static_cast<size_t>(length), 0,
                       reinterpret_cast<sockaddr *>(&to), sizeof to);
    if (n < 0)
        return fail();
    return static_cast<int>(n);
}

int platRecv(PlatSocket s, void *buf, int size)
{
    // MSG_TRUNC makes Linux report a datagram's real length, so that an oversized one
    // fails as it does under Windows Sockets instead of arriving cut short.
    ssize_t n = recv(static_cast<int>(s), buf, static_cast<size_t>(size), MSG_TRUNC);
    if (n < 0)
        return fail();
    if (n > size) {
        lastError = PLAT_WSAEMSGSIZE;
        return -1;
    }
    return static_cast<int>(n);
}

int platWaitReadable(PlatSocket s, int timeoutMs)
{
    pollfd p{};
    p.fd = static_cast<int>(s);
    p.events = POLLIN;
    int wait = timeoutMs < 0 ? -1 : timeoutMs / platWaitRate;
    for (;;) {
        int rc = poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR)
            continue;
        return rc > 0 ? 1 : 0;
    }
}

void platSleep(int ms)
{
    long scaled = ms / platClockRate;
    timespec t{scaled / 1000, (scaled % 1000) * 1000000L};
    while (nanosleep(&t, &t) < 0 && errno == EINTR) {
    }
}

namespace {

// Milliseconds of wall-clock time, running platClockRate times as fast as the real one
// from the moment of the first reading.
long long scaledWallMs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long nowMs = now.tv_sec * 1000LL + now.tv_nsec / 1000000LL;
    if (platClockRate == 1)
        return nowMs;
    static const long long startMs = nowMs;
    return startMs + (nowMs - startMs) * platClockRate;
}

} // namespace

void platSystemTime(int *second, int *millisecond)
{
    long long ms = scaledWallMs();
    *second = static_cast<int>((ms / 1000) % 60);
    *millisecond = static_cast<int>(ms % 1000);
}

std::uint32_t platCalendarSeconds()
{
    return static_cast<std::uint32_t>(scaledWallMs() / 1000);
}

void platWaitKey()
{
    unsigned char c;
    if (!isatty(STDIN_FILENO)) {
        // No console: take one byte if there is one, or the end of input, and go.
        int flags = fcntl(STDIN_FILENO, F_GETFL, 0);
        if (flags >= 0)
            fcntl(STDIN_FILENO, F_SETFL, flags | O_NONBLOCK);
        [[maybe_unused]] ssize_t n = read(STDIN_FILENO, &c, 1);
        if (flags >= 0)
            fcntl(STDIN_FILENO, F_SETFL, flags);
        return;
    }
    termios saved{}, raw{};
    tcgetattr(STDIN_FILENO, &saved);
    raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    while (read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}
