// platform.h -- the one seam between the player and the operating system
//
// Everything that touches sockets, clocks, sleeping or the console goes through these
// functions; no other file of the player includes an operating-system header.  The
// back end is chosen at link time: posix_platform.cpp, windows_platform.cpp, or
// fake_platform.cpp for the tests.
//
// Error codes are Windows Sockets numbers on every platform, so that messages and the
// trace file read the same everywhere.
#pragma once

#include <cstdint>

using PlatSocket = std::intptr_t;

constexpr PlatSocket PLAT_INVALID_SOCKET = -1;
constexpr std::uint32_t PLAT_INADDR_NONE = 0xFFFFFFFFu;

// Windows Sockets error numbers that the player names.
constexpr int PLAT_WSAEWOULDBLOCK = 10035;
constexpr int PLAT_WSAEMSGSIZE = 10040;

// Starts the socket layer asking for `requested` (major version in the low byte, minor
// in the high byte).  Returns 0 on success and leaves the granted version, in the same
// byte order, in *granted; otherwise returns an error code.
int platStartup(std::uint16_t requested, std::uint16_t *granted);

// Undoes one successful platStartup.
void platCleanup();

// The error code of the last failed socket call.
int platLastError();

// A UDP socket of the IPv4 family, or PLAT_INVALID_SOCKET.
PlatSocket platSocketUdp();

// Puts the socket into non-blocking mode.  0 on success.
int platSetNonBlocking(PlatSocket s);

// Binds the socket to any local address and a port of the system's choosing.  0 on success.
int platBindAny(PlatSocket s);

// A dotted IPv4 address in network byte order, as inet_addr reads it; PLAT_INADDR_NONE
// when the text is not one.
std::uint32_t platInetAddr(const char *text);

// Sends one datagram to addr:port (addr in network byte order, port in host order).
// Returns the number of bytes sent or -1.
int platSendTo(PlatSocket s, const void *data, int length, std::uint32_t addr, std::uint16_t port);

// Takes one datagram into buf.  Returns its length, or -1 (also when the datagram was
// longer than size: the error is then PLAT_WSAEMSGSIZE).
int platRecv(PlatSocket s, void *buf, int size);

// Waits until the socket is readable.  timeoutMs < 0 waits without a limit, 0 only looks.
// Returns 1 when readable, 0 when the time ran out.
int platWaitReadable(PlatSocket s, int timeoutMs);

// Pauses for ms milliseconds.
void platSleep(int ms);

// The current UTC time: second of the minute (0-59) and millisecond (0-999).
void platSystemTime(int *second, int *millisecond);

// Calendar time in whole seconds; only differences are used.
std::uint32_t platCalendarSeconds();

// Waits for one key press on the console without echo.  Without a console it reads one
// byte or the end of input, and never waits for more.
void platWaitKey();
