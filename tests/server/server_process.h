// server_process.h -- the real asteroids-server as a child process, and a loopback client
#pragma once

#include "e2e/process.h"
#include "net/udp.h"

#include <memory>
#include <string>
#include <vector>

// A UDP port on loopback that was free a moment ago.
unsigned short freeLoopbackPort();

// asteroids-server running with its output in files of a fresh directory.
struct RunningServer {
    std::string dir;
    std::string outPath;
    std::string errPath;
    std::unique_ptr<ChildProcess> process;   // null when it never came up
};

// Starts asteroids-server with args and --port port; returns once it listens (its start
// line is on standard error), or with a null process after five seconds.
RunningServer startServer(const std::string &name, unsigned short port, const std::vector<std::string> &args);

// A UDP socket on loopback that talks to the server at port.
struct Client {
    int socket = UDP_INVALID;
    UdpEndpoint server{};

    explicit Client(unsigned short port);
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // "kelvor", 0x40 | keys, 0.
    void request(int keys);
    void sendRaw(const std::string &bytes);
    // One datagram within timeoutMs into data; its length, or -1 when none came.
    int receive(std::vector<unsigned char> &data, int timeoutMs);
};
