// http_client.cpp -- end-to-end tests: raw HTTP requests and a page's event stream on loopback
#include "support/http_client.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <regex>

namespace {

// The port goes in network byte order; the address must be dotted IPv4.
sockaddr_in endpoint(const std::string &address, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    return a;
}

} // namespace

int httpConnect(const std::string &address, int port, int receiveBuffer)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Set before connect so the smaller buffer holds for the connection from its start.
    if (receiveBuffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // With this timeout a recv that waits ten seconds without data returns -1, which bounds every
    // read on this socket.
    timeval tv{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in a = endpoint(address, port);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string httpExchange(const std::string &address, int port, const std::string &request)
{
    int fd = httpConnect(address, port);
    if (fd < 0)
        return "";
    // MSG_NOSIGNAL: a peer that already closed yields an error instead of a SIGPIPE that would end
    // the test program.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    // While end is npos the length is unknown and reading goes on until the peer closes or the
    // timeout.
    std::size_t end = std::string::npos;
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) {
        answer.append(buf, static_cast<std::size_t>(n));
        std::size_t head = answer.find("\r\n\r\n");
        std::smatch m;
        // For example, a head ending at offset 40 with "Content-Length: 12" gives end = 40 + 4 +
        // 12 = 56, and reading stops once 56 bytes have come.
        if (head != std::string::npos && std::regex_search(answer, m, std::regex("Content-Length: ([0-9]+)\r\n")))
            end = head + 4 + std::stoul(m[1]);
        if (answer.size() >= end)
            break;
    }
    close(fd);
    return answer;
}

int httpStatus(const std::string &answer)
{
    std::smatch m;
    // Anchored at the start, so only the status line counts.
    return std::regex_search(answer, m, std::regex("^HTTP/1\\.[01] ([0-9]{3}) ")) ? std::stoi(m[1]) : -1;
}

EventStream::EventStream(const std::string &address, int port, const std::string &path)
    : client_(std::make_unique<httplib::Client>(address, port))
{
    client_->set_read_timeout(10, 0);
    thread_ = std::thread([this, path] {
        // Each chunk is appended; every complete event up to a blank line is parsed and erased,
        // and a partial tail waits in text_ for the next chunk. Returning false once stop_ is set
        // makes httplib abandon the request.
        client_->Get(path, [this](const char *data, std::size_t n) {
            std::lock_guard<std::mutex> hold(lock_);
            text_.append(data, n);
            for (std::size_t end; (end = text_.find("\n\n")) != std::string::npos; text_.erase(0, end + 2))
                parse(text_.substr(0, end));
            ready_.notify_all();
            return !stop_;
        });
        // Get has returned, at the stream's end, on an error or after stop, so ended_ lets next()
        // stop waiting at once.
        std::lock_guard<std::mutex> hold(lock_);
        ended_ = true;
        ready_.notify_all();
    });
}

EventStream::~EventStream()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    // stop() interrupts a read that is blocked waiting, so the join does not wait out the
    // ten-second timeout.
    client_->stop();
    thread_.join();
}

nlohmann::json EventStream::next(std::string *name)
{
    std::unique_lock<std::mutex> hold(lock_);
    ready_.wait_for(hold, std::chrono::seconds(10), [this] { return !events_.empty() || ended_; });
    if (events_.empty())
        return nullptr;
    auto [n, data] = events_.front();
    events_.pop_front();
    *name = n;
    // Data that is not JSON makes parse throw.
    return nlohmann::json::parse(data);
}

std::size_t EventStream::waiting()
{
    std::lock_guard<std::mutex> hold(lock_);
    return events_.size();
}

// Called on the reading thread with lock_ held: one event's text, without its blank line.
void EventStream::parse(const std::string &event)
{
    std::smatch m;
    // Only a lowercase name and a data line without a newline match; any other event is dropped
    // without a trace.
    if (std::regex_search(event, m, std::regex("^event: ([a-z]+)\ndata: (.*)$")))
        events_.emplace_back(m[1], m[2]);
}
