// frame_source.h -- end-to-end tests: a scripted game server on a real loopback UDP socket
//
// It answers every request with the next frame of its script (the last one again once
// the script is used up) and keeps every request it received.  Each source binds port
// 1979 of a loopback address of its own (support/loopback.h), so that tests and whole test
// runs can go side by side.
#pragma once

#include "wire/wire.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Frame = std::array<std::uint8_t, FRAME_SIZE>;

class FrameSource {
public:
    // What the source does with request number n (from 0): the datagram to answer with,
    // or an empty vector to stay silent.
    using Script = std::function<std::vector<std::uint8_t>(int n, const std::vector<std::uint8_t> &request)>;

    // Binds port 1979 of a free loopback address; throws when none can be had.
    explicit FrameSource(Script script);
    ~FrameSource();
    FrameSource(const FrameSource &) = delete;
    FrameSource &operator=(const FrameSource &) = delete;

    // The address the player is to be given.
    const std::string &address() const { return address_; }

    // Every request received so far.
    std::vector<std::vector<std::uint8_t>> requests();

    // Stops serving after taking every datagram already waiting on the socket, and returns
    // every request.  Once a player has ended, this holds all it sent: a datagram sent on
    // loopback is queued before its send returns, whenever this thread gets to run.
    std::vector<std::vector<std::uint8_t>> finish();

private:
    void serve();

    int socket_ = -1;
    std::string address_;
    Script script_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> requests_;
    std::thread thread_;
};

// A valid frame: word 0 a jump to word 1, the given words from word 1 on, then HALT;
// frame number in byte 1024.
Frame makeFrame(std::uint8_t number, const std::vector<std::uint16_t> &words);
