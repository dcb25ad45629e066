// host.cpp -- clock, signals and terminal for the server on POSIX
#include "net/host.h"

#include <csignal>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace net {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void onStopSignal(int) { stopRequested = 1; }

} // namespace

long long hostNowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::uint32_t hostSeed()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::uint32_t>(ts.tv_sec) * 2654435761u ^ static_cast<std::uint32_t>(ts.tv_nsec) ^
           static_cast<std::uint32_t>(getpid());
}

// Called once by main before serving.  No SA_RESTART: a signal breaks the socket wait,
// so the loop sees the request at once.
void hostCatchStopSignals()
{
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool hostStopRequested() { return stopRequested != 0; }

bool hostStderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void hostListenOptions(int socket, int sendBuffer)
{
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
}

}  // namespace net
