// udp.h -- the server's UDP socket: the one place where it touches the sockets of the OS
#pragma once

#include <cstdint>
#include <string>

namespace net {

// An IPv4 address and port, both in host byte order.
struct UdpEndpoint {
    std::uint32_t address;
    std::uint16_t port;
};

constexpr int UDP_INVALID = -1;

// A dotted IPv4 address into host byte order; false when the text is not one.
bool udpParseAddress(const char *text, std::uint32_t *address);

// An address in host byte order as dotted text ("127.0.0.1"), for messages and URLs.
std::string udpDotted(std::uint32_t address);

// True for the loopback network 127.0.0.0/8, the only one the server serves on.
inline bool udpIsLoopback(std::uint32_t address) { return (address >> 24) == 127; }

// A UDP socket bound to address:port (port 0: one of the system's choosing).  Returns
// the socket, or UDP_INVALID with the reason in *error.
int udpOpen(std::uint32_t address, std::uint16_t port, std::string *error);

// A loopback address drawn at random from 127.1.0.1 to 127.254.255.254: outside
// 127.0.0.0/16, where fixed addresses live.  The one home of that range (the tests draw
// their addresses here too).
std::uint32_t udpDrawLoopback();

// A UDP socket bound to port `port` of a loopback address no one else holds, drawn by
// udpDrawLoopback: a bind that finds the port taken there draws again.  So runs side by side, of
// one program or of two checkouts, each play on their own address.  Returns the socket
// and its address in *address, or UDP_INVALID with the reason in *error.
int udpOpenOwnLoopback(std::uint16_t port, std::uint32_t *address, std::string *error);

// The port a socket is bound to.
std::uint16_t udpLocalPort(int socket);

constexpr int UDP_NOTHING = -1;   // no datagram in time, or a signal broke the wait
constexpr int UDP_ERROR = -2;

// Waits up to timeoutNs (0: only looks) for one datagram and takes it into buf.  Returns
// its full length (0 for an empty one; more than size when the rest was cut off),
// UDP_NOTHING or UDP_ERROR.
int udpReceive(int socket, void *buf, int size, UdpEndpoint *from, long long timeoutNs);

// Sends one datagram; false when the system refused it.
bool udpSend(int socket, const void *data, int length, const UdpEndpoint &to);

void udpClose(int socket);

}  // namespace net
