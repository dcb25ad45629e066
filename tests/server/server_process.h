// server_process.h -- the real asteroids-server as a child process, and a loopback client
#pragma once

#include "net/udp.h"

#include <string>
#include <sys/types.h>
#include <vector>

// A running program whose standard output and error go to files.
struct ChildProcess {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
};

// Starts program with args, standard input from /dev/null.  pid stays -1 on failure.
ChildProcess startProcess(const std::string &program, const std::vector<std::string> &args);

// Waits up to timeoutMs for the process to end; its exit code, 128 + signal when a signal
// ended it, or -1 when it is still running.
int waitProcess(ChildProcess &p, int timeoutMs);

// Sends sig, then waits as waitProcess; kills it when it does not end in time.
int stopProcess(ChildProcess &p, int sig, int timeoutMs);

// A UDP port on loopback that was free a moment ago.
unsigned short freeLoopbackPort();

// asteroids-server with args and --port port; returns once it listens (its start line is
// on standard error), or with pid -1 after five seconds.
ChildProcess startServer(unsigned short port, const std::vector<std::string> &args);

// The whole of a file; empty when it cannot be read.
std::string fileText(const std::string &path);

// A fresh path in the temporary directory for this test program.
std::string tempPath(const std::string &stem);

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
