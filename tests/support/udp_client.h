// udp_client.h -- tests: a UDP socket on loopback that talks to one program, as a player would
#pragma once

#include "net/udp.h"

#include <string>
#include <vector>

class UdpClient {
public:
    // Talks to address:port (a dotted loopback address) from a port the system gives.
    UdpClient(const std::string &address, unsigned short port);
    explicit UdpClient(unsigned short port) : UdpClient("127.0.0.1", port) {}
    ~UdpClient();
    UdpClient(const UdpClient &) = delete;
    UdpClient &operator=(const UdpClient &) = delete;

    // "kelvor", 0x40 | keys, 0; any datagram.  False when the system refused it.
    bool request(int keys);
    bool sendRaw(const std::string &bytes);
    // One datagram within timeoutMs into data; its length, or -1 when none came.
    int receive(std::vector<unsigned char> &data, int timeoutMs);

private:
    int socket_ = net::UDP_INVALID;
    net::UdpEndpoint server_{};
};
