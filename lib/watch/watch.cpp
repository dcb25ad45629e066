// watch.cpp -- the live view's HTTP side: routes, the event stream, loopback only
#include "watch/watch.h"

#include "watch/feed.h"
#include "net/host.h"
#include "net/udp.h"

#include <httplib.h>

#include <cstring>
#include <memory>
#include <thread>

namespace watch {

using game::Game;
using net::LinkCounts, net::hostListenOptions, net::hostNowNs, net::udpDotted, net::udpIsLoopback,
      net::udpParseAddress;

// The page's HTML, served at / with its length taken by strlen: it must end with a NUL and hold
// none inside.
extern const char WATCH_PAGE[];

namespace {

// A stream keeps its pool thread for as long as its page watches, since its content provider is
// called over and over on that thread; MAX_PAGES streams leave four threads for /, /shapes and
// refusals.
constexpr int HTTP_THREADS = MAX_PAGES + 4;   // every page's stream, and some to spare
// feedNext waits this long at most, so a stream sees feedStop within about a quarter of a second.
constexpr int WAIT_MS = 250;                 // a stream looks for the end this often
// One second: an idle stream writes a comment at most this often, and a page that went away makes
// that write fail.
constexpr long long IDLE_COMMENT_NS = 1000000000;
// Both the largest Content-Length that refusal lets in and the server's payload limit.
constexpr std::size_t MAX_BODY = 1024;
constexpr int SEND_BUFFER = 64 * 1024;       // a quarter of a second of frames unsent, at most

// The server and its thread, shared by watchStart and watchStop; a null http means not started,
// and watchStop then does nothing.
std::unique_ptr<httplib::Server> http;
std::thread httpThread;
// -1 after a failed bind to a given port; watchPort casts whatever is here.
int boundPort = 0;

bool fromLoopback(const httplib::Request &req)
{
    // A remote address that udpParseAddress does not take counts as off loopback, so its request
    // gets 403.
    std::uint32_t a = 0;
    return udpParseAddress(req.remote_addr.c_str(), &a) && udpIsLoopback(a);
}

// Before any route: loopback peers only, GET only, and no body (a Content-Length that is
// a number, and small).  The status of the refusal, or 0.
int refusal(const httplib::Request &req)
{
    if (!fromLoopback(req))
        return 403;
    if (req.method != "GET" && req.method != "HEAD")
        return 405;
    // No Content-Length at all: no body to judge, let it through.
    if (!req.has_header("Content-Length"))
        return 0;
    std::string length = req.get_header_value("Content-Length");
    // Only digits, at most 18 of them, so stoull below cannot throw or overflow: 18 digits stay
    // under 10^18, far below 2^64.
    if (length.empty() || length.size() > 18 || length.find_first_not_of("0123456789") != std::string::npos)
        return 400;
    // "2048" gives 413, "1024" and "0" give 0.
    return std::stoull(length) > MAX_BODY ? 413 : 0;
}

// The stream of one page: its queue's messages as they come, a comment now and then when
// the game is idle so that a page that went away is noticed.  Ends when the page goes,
// the feed stops, or a write fails (a page that stopped reading, once the write times out).
void serveStream(const httplib::Request &, httplib::Response &res)
{
    // Subscribed before any header is set, so a 504-free refusal (503) goes out when MAX_PAGES
    // already watch.
    std::shared_ptr<PageQueue> page = feedSubscribe();
    if (!page) {
        res.status = 503;
        res.set_content("too many pages watch already\n", "text/plain");
        return;
    }
    res.set_header("Cache-Control", "no-store");
    // Held through a shared_ptr because the provider lambda captures by value and is not mutable:
    // the time must outlive each call and change between them.
    auto lastWrite = std::make_shared<long long>(hostNowNs());
    // httplib calls the provider again after each true and ends the stream on false; the releaser
    // unsubscribes the page however the stream ended.
    res.set_content_provider(
        "text/event-stream",
        [page, lastWrite](std::size_t, httplib::DataSink &sink) {
            std::shared_ptr<const std::string> message = feedNext(page, WAIT_MS);
            // Checked after the wait, so a message that came in the same wait as feedStop is not
            // written.
            if (feedStopped())
                return false;
            long long now = hostNowNs();
            if (message) {
                *lastWrite = now;
                return sink.write(message->data(), message->size());
            }
            // No message: 0.4 s after the last write nothing is sent and true keeps the stream; at
            // 1 s or more ": idle" goes out, an SSE comment line the page ignores.
            if (now - *lastWrite < IDLE_COMMENT_NS)
                return true;
            *lastWrite = now;
            static const char idle[] = ": idle\n\n";
            return sink.write(idle, sizeof idle - 1);
        },
        [page](bool) { feedUnsubscribe(page); });
}

void defineRoutes(httplib::Server &s)
{
    // Runs before any route, so every path, known or not, passes refusal first.
    s.set_pre_routing_handler([](const httplib::Request &req, httplib::Response &res) {
        int status = refusal(req);
        if (status == 0)
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = status;
        if (res.status == 405)
            res.set_header("Allow", "GET, HEAD");
        res.set_content(std::to_string(res.status) + "\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    s.Get("/", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(WATCH_PAGE, std::strlen(WATCH_PAGE), "text/html; charset=utf-8");
    });
    s.Get("/shapes", [](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(feedShapes(), "application/json");
    });
    s.Get("/stream", serveStream);
    // Any error status still without a body, such as 404 for an unknown path, gets its number as
    // plain text.
    s.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        if (res.body.empty())
            res.set_content(std::to_string(res.status) + "\n", "text/plain");
    });
}

} // namespace

bool watchParse(const std::string &text, std::uint32_t fallback, std::uint32_t *address, std::uint16_t *port,
                std::string *error)
{
    // The last colon splits address from port; without one the whole text is the port and the
    // address stays fallback.
    std::size_t colon = text.rfind(':');
    std::string portText = colon == std::string::npos ? text : text.substr(colon + 1);
    *address = fallback;
    if (colon != std::string::npos && !udpParseAddress(text.substr(0, colon).c_str(), address)) {
        *error = "not an IPv4 address: " + text.substr(0, colon);
        return false;
    }
    // Checks the fallback too when the text named no address.
    if (!udpIsLoopback(*address)) {
        *error = "only loopback addresses (127.x.x.x) are served";
        return false;
    }
    // At most five digits before stoul, so it cannot throw; "65536" passes the digit test and is
    // refused by the bound; "0" is taken, the system's choice.
    if (portText.empty() || portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos ||
        std::stoul(portText) > 65535) {
        *error = "not a port number: " + portText;
        return false;
    }
    *port = static_cast<std::uint16_t>(std::stoul(portText));
    return true;
}

bool watchStart(std::uint32_t address, std::uint16_t port, bool lockstep, std::uint32_t seed, std::string *error)
{
    // Made before binding and reset on failure, so watchStop finds null after a failed start.
    http = std::make_unique<httplib::Server>();
    http->new_task_queue = [] { return new httplib::ThreadPool(HTTP_THREADS); };
    http->set_socket_options([](int socket) { hostListenOptions(socket, SEND_BUFFER); });
    http->set_payload_max_length(MAX_BODY);
    http->set_keep_alive_timeout(2);
    http->set_read_timeout(2);
    http->set_write_timeout(2);
    defineRoutes(*http);
    std::string host = udpDotted(address);
    // port 0: bind_to_any_port gives the chosen port or -1; otherwise the given port or -1.
    boundPort = port == 0 ? http->bind_to_any_port(host) : (http->bind_to_port(host, port) ? port : -1);
    if (boundPort <= 0) {
        *error = "cannot listen on " + host + ":" + std::to_string(port);
        http.reset();
        return false;
    }
    // Started only once the port is bound, so a failed start leaves no feed thread, and before
    // listening, so the first stream finds it running.
    feedStart(lockstep, seed);
    // listen_after_bind blocks until http->stop.
    httpThread = std::thread([] { http->listen_after_bind(); });
    return true;
}

std::uint16_t watchPort() { return static_cast<std::uint16_t>(boundPort); }

void watchFrame(const Game &g, const unsigned char *packet, int keys, const LinkCounts &run)
{
    FeedFrame f;
    std::memcpy(f.packet, packet, FRAME_SIZE);
    // framesPlayed already counts this frame, so the first frame gets index 0.
    f.index = g.framesPlayed - 1;
    f.keys = keys;
    f.events = g.events;
    f.game = static_cast<int>(g.games.size());
    f.score = g.score;
    f.ships = g.ships;
    f.wave = g.wave;
    f.lateFrames = run.lateFrames;
    f.timeNs = hostNowNs();
    feedOffer(f);
}

void watchStop()
{
    if (!http)
        return;
    // Feed first: streams waiting in feedNext then return false within WAIT_MS, freeing their
    // threads for stop and join.
    feedStop();
    http->stop();
    if (httpThread.joinable())
        httpThread.join();
    http.reset();
}

}  // namespace watch
