// windows_platform.cpp -- the platform seam on Windows Sockets 1.1, the Windows kernel and the console
//
// The player's own design target: every call here is the one the player was written
// against (wsock32, Sleep, GetSystemTime, time, _getch).  Error codes are those of
// WSAGetLastError as they come.  The clock rate of clock_rate.h scales clock readings,
// sleeps and wait time-outs exactly as the POSIX back end does.
#include "platform/platform.h"
#include "platform/clock_rate.h"

// winsock.h is Windows Sockets 1.1, the interface of wsock32; it pulls in windows.h.
#include <winsock.h>

#include <conio.h>
#include <cstring>
#include <ctime>

int platStartup(std::uint16_t requested, std::uint16_t *granted)
{
    WSADATA data;
    std::memset(&data, 0, sizeof data);
    int rc = WSAStartup(requested, &data);
    if (rc == 0)
        *granted = data.wVersion;
    return rc;
}

void platCleanup() { WSACleanup(); }

int platLastError() { return WSAGetLastError(); }

PlatSocket platSocketUdp()
{
    SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s == INVALID_SOCKET)
        return PLAT_INVALID_SOCKET;
    return static_cast<PlatSocket>(s);
}

int platSetNonBlocking(PlatSocket s)
{
    u_long on = 1;
    return ioctlsocket(static_cast<SOCKET>(s), FIONBIO, &on) == 0 ? 0 : -1;
}

int platBindAny(PlatSocket s)
{
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = 0;
    return bind(static_cast<SOCKET>(s), reinterpret_cast<sockaddr *>(&local), sizeof local) == 0 ? 0 : -1;
}

std::uint32_t platInetAddr(const char *text) { return inet_addr(text); }

int platSendTo(PlatSocket s, const void *data, int length, std::uint32_t addr, std::uint16_t port)
{
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = addr;
    int n = sendto(static_cast<SOCKET>(s), static_cast<const char *>(data), length, 0,
                   reinterpret_cast<sockaddr *>(&to), sizeof to);
    return n == SOCKET_ERROR ? -1 : n;
}

int platRecv(PlatSocket s, void *buf, int size)
{
    // A datagram longer than the buffer fails here with WSAEMSGSIZE by itself.
    int n = recv(static_cast<SOCKET>(s), static_cast<char *>(buf), size, 0);
    return n == SOCKET_ERROR ? -1 : n;
}

// The blocking wait puts the socket in the read and the exception set, the zero look in
// the read set only.  A socket that select reports in either set, or a failing select,
// counts as readable: the recv that follows then reports the fault with its error code
// instead of the wait spinning on it.
//
// Windows turns an ICMP "port unreachable" that answered an earlier send into a readable
// socket whose next recv fails with WSAECONNRESET: no datagram, only the news that no
// server listened yet.  That report is taken here and the wait starts again, so a
// player started before its server keeps asking instead of ending on a receive error.
int platWaitReadable(PlatSocket s, int timeoutMs)
{
    SOCKET sock = static_cast<SOCKET>(s);
    for (;;) {
        fd_set readSet, exceptSet;
        FD_ZERO(&readSet);
        FD_ZERO(&exceptSet);
        FD_SET(sock, &readSet);
        timeval limit{};
        timeval *wait = nullptr;
        if (timeoutMs >= 0) {
            int scaled = timeoutMs / platWaitRate;
            limit.tv_sec = scaled / 1000;
            limit.tv_usec = (scaled % 1000) * 1000;
            wait = &limit;
        }
        fd_set *except = nullptr;
        if (timeoutMs != 0) {
            FD_SET(sock, &exceptSet);
            except = &exceptSet;
        }
        int rc = select(0, &readSet, nullptr, except, wait);
        if (rc == SOCKET_ERROR)
            return 1;
        bool ready = FD_ISSET(sock, &readSet) || (except != nullptr && FD_ISSET(sock, except));
        if (!ready)
            return 0;
        char probe;
        if (recv(sock, &probe, 1, MSG_PEEK) == SOCKET_ERROR && WSAGetLastError() == WSAECONNRESET)
            continue;
        return 1;
    }
}

void platSleep(int ms) { Sleep(static_cast<DWORD>(ms / platClockRate)); }

namespace {

// GetSystemTime as milliseconds since 1601, the epoch of FILETIME.
long long systemMs()
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    FILETIME ft;
    SystemTimeToFileTime(&now, &ft);
    unsigned long long ticks = (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<long long>(ticks / 10000ULL);
}

// Milliseconds of system time running platClockRate times as fast as the real one from
// the moment of the first reading.  Only the fast test clock comes here.
long long scaledMs()
{
    long long nowMs = systemMs();
    static const long long startMs = nowMs;
    return startMs + (nowMs - startMs) * platClockRate;
}

// Seconds between 1601-01-01 and 1970-01-01, to turn the scaled clock into calendar time.
constexpr long long FILETIME_TO_UNIX_SECONDS = 11644473600LL;

} // namespace

void platSystemTime(int *second, int *millisecond)
{
    if (platClockRate == 1) {
        SYSTEMTIME now;
        GetSystemTime(&now);
        *second = now.wSecond;
        *millisecond = now.wMilliseconds;
        return;
    }
    long long ms = scaledMs();
    *second = static_cast<int>((ms / 1000) % 60);
    *millisecond = static_cast<int>(ms % 1000);
}

// time() counts whole seconds; the fast clock needs the milliseconds in between, or a run
// would end in jumps of platClockRate seconds.
std::uint32_t platCalendarSeconds()
{
    if (platClockRate == 1)
        return static_cast<std::uint32_t>(std::time(nullptr));
    return static_cast<std::uint32_t>(scaledMs() / 1000 - FILETIME_TO_UNIX_SECONDS);
}

// A console waits for one key without echo.  Otherwise standard input is a file, a pipe
// or a device: a file gives one byte or its end at once, a pipe only what is already in
// it, and a device is not read at all, since reading one may wait for ever.
void platWaitKey()
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (in != nullptr && in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode)) {
        _getch();
        return;
    }
    if (in == nullptr || in == INVALID_HANDLE_VALUE)
        return;
    char c;
    DWORD got = 0;
    switch (GetFileType(in)) {
    case FILE_TYPE_DISK:
        ReadFile(in, &c, 1, &got, nullptr);
        break;
    case FILE_TYPE_PIPE: {
        DWORD ready = 0;
        if (PeekNamedPipe(in, nullptr, 0, nullptr, &ready, nullptr) && ready > 0)
            ReadFile(in, &c, 1, &got, nullptr);
        break;
    }
    default:
        break;
    }
}
