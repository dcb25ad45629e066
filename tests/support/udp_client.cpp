// udp_client.cpp -- tests: a UDP socket on loopback that talks to one program
#include "support/udp_client.h"

#include <stdexcept>

using net::UDP_INVALID, net::UdpEndpoint, net::udpClose, net::udpOpen, net::udpParseAddress,
      net::udpReceive, net::udpSend;

UdpClient::UdpClient(const std::string &address, unsigned short port)
{
    std::uint32_t to = 0;
    if (!udpParseAddress(address.c_str(), &to))
        throw std::invalid_argument("not an IPv4 address: " + address);
    std::string error;
    socket_ = udpOpen(0x7F000001, 0, &error);
    if (socket_ == UDP_INVALID)
        throw std::runtime_error("no UDP socket on loopback: " + error);
    // The target is fixed here; request and sendRaw always send to it.
    server_ = UdpEndpoint{to, port};
}

UdpClient::~UdpClient() { udpClose(socket_); }

bool UdpClient::request(int keys)
{
    // The key bits are OR'd into 0x40; for example, keys 0x14 gives 0x54, the byte of
    // LAST_REQUEST.
    unsigned char r[8] = {'k', 'e', 'l', 'v', 'o', 'r', static_cast<unsigned char>(0x40 | keys), 0};
    return udpSend(socket_, r, sizeof r, server_);
}

bool UdpClient::sendRaw(const std::string &bytes)
{
    return udpSend(socket_, bytes.data(), static_cast<int>(bytes.size()), server_);
}

int UdpClient::receive(std::vector<unsigned char> &data, int timeoutMs)
{
    // The buffer has room for 2048 bytes and is cut down to the datagram's length only on success.
    data.assign(2048, 0);
    UdpEndpoint from{};
    // The timeout is passed in nanoseconds: 250 ms becomes 250,000,000.
    int n = udpReceive(socket_, data.data(), static_cast<int>(data.size()), &from,
                       static_cast<long long>(timeoutMs) * 1000000LL);
    // When nothing arrives, data is left as 2048 zero bytes.
    if (n < 0)
        return -1;
    data.resize(static_cast<std::size_t>(n));
    return n;
}
