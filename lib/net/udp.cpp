// udp.cpp -- the server's UDP socket on POSIX: poll and recvfrom, sendto
#include "net/udp.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace net {

// Wraps the POSIX datagram calls the server needs, with addresses and ports in host byte order at
// the interface and network order at the system calls. udpOpenOwnLoopback combines udpDrawLoopback
// and udpOpen to find a free loopback address; udpReceive waits with ppoll, then reads with
// recvfrom.
std::string udpDotted(std::uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) +
           "." + std::to_string(a & 255);
}

bool udpParseAddress(const char *text, std::uint32_t *address)
{
    in_addr a{};
    if (inet_pton(AF_INET, text, &a) != 1)
        return false;
    *address = ntohl(a.s_addr);
    return true;
}

// Called once by the server at start-up; the socket lives until udpClose.
int udpOpen(std::uint32_t address, std::uint16_t port, std::string *error)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) {
        *error = std::string("socket: ") + std::strerror(errno);
        return UDP_INVALID;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(address);
    if (bind(s, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0) {
        // errno is saved across close so that udpOpenOwnLoopback can still read the bind's
        // EADDRINUSE.
        int e = errno;
        *error = std::string("bind: ") + std::strerror(e);
        close(s);
        errno = e;
        return UDP_INVALID;
    }
    return s;
}

std::uint32_t udpDrawLoopback()
{
    // Seeded once per process, from random_device and the pid.
    static std::mt19937 random(std::random_device{}() ^ static_cast<unsigned>(getpid()));
    std::uniform_int_distribution<std::uint32_t> second(1, 254), third(0, 255), fourth(1, 254);
    return (127u << 24) | (second(random) << 16) | (third(random) << 8) | fourth(random);
}

int udpOpenOwnLoopback(std::uint16_t port, std::uint32_t *address, std::string *error)
{
    constexpr int DRAWS = 64;
    for (int draw = 0; draw < DRAWS; ++draw) {
        std::uint32_t a = udpDrawLoopback();
        int s = udpOpen(a, port, error);
        if (s != UDP_INVALID) {
            *address = a;
            return s;
        }
        // Only a taken port is worth another draw; any other bind failure ends the search with
        // udpOpen's reason.
        if (errno != EADDRINUSE)
            return UDP_INVALID;
    }
    *error = "port " + std::to_string(port) + " is taken on " + std::to_string(DRAWS) + " loopback addresses drawn";
    return UDP_INVALID;
}

std::uint16_t udpLocalPort(int socket)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

// Called by the serving loops whenever they have nothing else to do until a deadline.
// ppoll keeps the nanoseconds, so the real-time loop can sleep right up to a frame.
int udpReceive(int socket, void *buf, int size, UdpEndpoint *from, long long timeoutNs)
{
    pollfd p{};
    p.fd = socket;
    p.events = POLLIN;
    // A negative timeout, a deadline already past, becomes a bare look; 1500000000 ns splits into
    // 1 s and 500000000 ns.
    if (timeoutNs < 0)
        timeoutNs = 0;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(timeoutNs / 1000000000LL);
    ts.tv_nsec = static_cast<long>(timeoutNs % 1000000000LL);
    // EINTR counts as nothing received, so a stop signal hands control back to the loop at once.
    int ready = ppoll(&p, 1, &ts, nullptr);
    if (ready < 0)
        return errno == EINTR ? UDP_NOTHING : UDP_ERROR;
    if (ready == 0)
        return UDP_NOTHING;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // With MSG_TRUNC, Linux returns the datagram's full length even when buf held only part of it.
    ssize_t n = recvfrom(socket, buf, static_cast<size_t>(size), MSG_TRUNC,
                         reinterpret_cast<sockaddr *>(&sa), &len);
    if (n < 0)
        return (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) ? UDP_NOTHING : UDP_ERROR;
    from->address = ntohl(sa.sin_addr.s_addr);
    from->port = ntohs(sa.sin_port);
    return static_cast<int>(n);
}

bool udpSend(int socket, const void *data, int length, const UdpEndpoint &to)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(to.port);
    sa.sin_addr.s_addr = htonl(to.address);
    ssize_t n = sendto(socket, data, static_cast<size_t>(length), 0,
                       reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
    // Fewer bytes sent than asked counts as a failure.
    return n == length;
}

void udpClose(int socket)
{
    // UDP_INVALID and other negative values are passed over.
    if (socket >= 0)
        close(socket);
}

}  // namespace net
