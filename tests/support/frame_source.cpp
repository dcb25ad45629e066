// frame_source.cpp -- end-to-end tests: a scripted game server on a real loopback UDP socket
#include "support/frame_source.h"

#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

// The socket is bound, and its address stored for address(), before the thread starts, so serve()
// never sees an unbound socket; bindOwnLoopback throws when no address can be had, and then no
// thread is started.
FrameSource::FrameSource(Script script) : script_(std::move(script))
{
    socket_ = bindOwnLoopback(1979, &address_);
    thread_ = std::thread([this] { serve(); });
}

FrameSource::~FrameSource()
{
    // finish() joins the serving thread before the socket is closed, so serve() never polls or
    // reads a closed descriptor.
    finish();
    close(socket_);
}

std::vector<std::vector<std::uint8_t>> FrameSource::finish()
{
    // serve() reads stop_ at the top of each pass, so join waits for at most one 20 ms poll plus
    // whatever script call is under way.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    return requests();
}

std::vector<std::vector<std::uint8_t>> FrameSource::requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void FrameSource::serve()
{
    for (;;) {
        // Once asked to stop, take what is already queued, then end.
        bool stopping = stop_;
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, stopping ? 0 : 20) <= 0) {
            if (stopping)
                return;
            continue;
        }
        std::uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        ssize_t n = recvfrom(socket_, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0)
            continue;
        std::vector<std::uint8_t> request(buf, buf + n);
        // The index is the request's place in requests_ (0, 1, 2, … in arrival order), and it is
        // stored before the script runs, so requests() holds a request even when it gets no
        // answer; the script runs without the lock.
        int index;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            index = static_cast<int>(requests_.size());
            requests_.push_back(request);
        }
        std::vector<std::uint8_t> answer = script_(index, request);
        if (!answer.empty())
            sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&from), fromLength);
    }
}

// Words fill from word 1 with the HALT word (top four bits 0xB) right after them, so at most 510
// words keep it inside the list; byte 1025 stays 0.
Frame makeFrame(std::uint8_t number, const std::vector<std::uint16_t> &words)
{
    Frame f{};
    auto put = [&f](int word, std::uint16_t value) {
        f[2 * word] = static_cast<std::uint8_t>(value & 0xFF);
        f[2 * word + 1] = static_cast<std::uint8_t>(value >> 8);
    };
    put(0, 0xE001);
    int at = 1;
    for (std::uint16_t w : words)
        put(at++, w);
    put(at, 0xB0B0);
    f[1024] = number;
    return f;
}
