// loopback.h -- end-to-end tests: loopback addresses of this run's own, and who holds one that is taken
//
// The player always talks to port 1979, so every test that serves it needs an address of
// its own.  Fixed addresses collide when two runs test on one machine (two checkouts, a
// developer beside CI, ctest -j): each test draws an address at random from 127.0.0.0/8
// instead, checks by binding that port 1979 there is free, and draws again when it is not.
#pragma once

#include "support/process.h"
#include "wire/wire.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A UDP socket bound to port `port` of a loopback address nobody else holds, drawn at
// random (127.1.0.1 to 127.254.255.254); the address goes to *address.  Draws again while
// the port is taken; throws after many draws, naming the last address and its holder.
int bindOwnLoopback(std::uint16_t port, std::string *address);

// An address whose UDP port `port` was free a moment ago (bound, checked, closed), for a
// child program that binds it itself.
std::string freeLoopbackAddress(std::uint16_t port = 1979);

// Who holds address:port (udp, or tcp when tcp is set), as the system tells it:
// "process 1234 (asteroids-server --bind ...)", "a process this user cannot see", or ""
// when nobody holds it.  Reads /proc/net/udp or /proc/net/tcp and /proc/*/fd.
std::string loopbackHolder(const std::string &address, std::uint16_t port, bool tcp = false);

// "127.x.y.z:PORT is taken by ..." when somebody holds it, else "".
std::string takenMessage(const std::string &address, std::uint16_t port, bool tcp = false);

// Waits until the file at path holds text, or the process has ended, or `seconds` have
// passed (a generous bound: a loaded machine starts a program slowly).  True when the
// text came.
bool waitForText(const std::string &path, const std::string &text, ChildProcess &process, double seconds = 120);

// A program that serves on port 1979 of a loopback address of its own.
struct OwnAddressProcess {
    std::string address;
    std::unique_ptr<ChildProcess> process;   // null when it never came up
    std::string failure;                     // then: why, its standard error and who held the address
};

// Starts argvFor(address) with a free address until one of them reaches readyText on its
// standard error (errPath); a start that ends because the address was taken meanwhile by
// another run is tried again on a fresh address.
OwnAddressProcess startOnOwnAddress(const std::function<std::vector<std::string>(const std::string &)> &argvFor,
                                    const std::string &outPath, const std::string &errPath,
                                    const std::string &readyText = SERVING_WORDS);
