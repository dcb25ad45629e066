// http_client.h -- end-to-end tests: a program's HTTP side on loopback, as raw bytes and as a page's event stream
//
// Two ways to talk to a program that serves HTTP (the game server's live view): requests
// written byte by byte on a TCP socket of the test's own, for what no browser would send,
// and an event stream (text/event-stream) read on a thread of its own, as a page reads it.
// Every wait is bounded by ten seconds, a generous bound: only a missing answer takes it.
#pragma once

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace httplib {
class Client;
}

// A TCP connection to address:port (dotted, loopback) whose reads wait at most ten
// seconds; receiveBuffer > 0 shrinks the socket's receive buffer before it connects.
// Returns the socket, which the caller closes, or -1 when the connection was refused.
int httpConnect(const std::string &address, int port, int receiveBuffer = 0);

// Sends request as it stands on a connection of its own and returns the answer: its head
// and as much body as its Content-Length gives (the connection may stay open after it),
// or what came before the connection ended or ten seconds passed.  Empty when the
// connection was refused.
std::string httpExchange(const std::string &address, int port, const std::string &request);

// The status code on an answer's first line ("HTTP/1.x NNN "); -1 when there is none.
int httpStatus(const std::string &answer);

// A page's event stream: a GET of path on address:port, read on a thread of its own from
// construction on; each event ("event: NAME\ndata: JSON\n\n") is kept until next() takes
// it.  The destructor stops the request and joins the thread.
class EventStream {
public:
    EventStream(const std::string &address, int port, const std::string &path = "/stream");
    ~EventStream();
    EventStream(const EventStream &) = delete;
    EventStream &operator=(const EventStream &) = delete;

    // The next event's data as JSON, with its name in *name; null after ten seconds or
    // at the stream's end.
    nlohmann::json next(std::string *name);

    // The events come and not yet taken.
    std::size_t waiting();

private:
    void parse(const std::string &event);

    std::unique_ptr<httplib::Client> client_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable ready_;
    std::string text_;
    std::deque<std::pair<std::string, std::string>> events_;
    bool stop_ = false, ended_ = false;
};
