// server_process.h -- the real asteroids-server as a child process
#pragma once

#include "support/process.h"
#include "support/udp_client.h"

#include <memory>
#include <string>
#include <vector>

// asteroids-server running with its output in files of a fresh directory.
struct RunningServer {
    std::string dir;
    std::string outPath;
    std::string errPath;
    unsigned short port = 0;                 // the port it serves, as its start line says
    std::unique_ptr<ChildProcess> process;   // null when it never came up
};

// The port in a start line's " game on A.B.C.D:PORT", or 0 when there is none yet.
unsigned short servedPort(const std::string &err);

// Starts asteroids-server with args and --port 0 (a port the system gives it, so that
// test runs side by side never collide); returns once it serves (its start line is on
// standard error), or with a null process when it ended before or did not start within
// a generous bound.
RunningServer startServer(const std::string &name, const std::vector<std::string> &args);
