// watch_e2e_test.cpp -- asteroids-server --watch as a process: the live stream, the HTTP side's errors, the pace
//
// The server runs as a child process on an address of each test's own; the tests talk to
// it over real loopback sockets: UDP for the game, HTTP for the live view
// (support/http_client.h).
#include "support/http_client.h"
#include "support/process.h"
#include "support/udp_client.h"
#include "support/programs.h"
#include "wire/rom.h"
#include "wire/wire.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;

// --- the server ---------------------------------------------------------------------

struct WatchServer {
    std::string dir, address;
    int udpPort = 0, httpPort = 0;
    std::unique_ptr<ChildProcess> process;

    // Starts asteroids-server on address with args (ports of the system's choosing unless
    // args name them); returns once both ports are known from its standard error.
    WatchServer(const std::string &name, const std::string &addr, std::vector<std::string> args) : address(addr)
    {
        dir = freshTestDir("watch-" + name);
        std::vector<std::string> argv{SERVER_PROGRAM, "--bind", addr, "--port", "0"};
        argv.insert(argv.end(), args.begin(), args.end());
        process = std::make_unique<ChildProcess>(argv, dir + "/out", dir + "/err");
        std::regex game(SERVING_WORDS + std::string("[0-9.]+:([0-9]+)")), watch("watch it at http://[0-9.]+:([0-9]+)/");
        for (int i = 0; i < 12000 && process->running(); ++i) {   // two minutes: a generous bound
            std::string err = readFile(dir + "/err");
            std::smatch g, w;
            if (std::regex_search(err, g, game) && std::regex_search(err, w, watch)) {
                udpPort = std::stoi(g[1]);
                httpPort = std::stoi(w[1]);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::string err() const { return readFile(dir + "/err"); }

    // Stops it with SIGTERM; its exit code.
    int stop()
    {
        process->signal(SIGTERM);
        return process->wait(20);
    }
};

// --- the game link ---------------------------------------------------------------------

// The game link, as a player holds it: one frame a request.
struct GameLink {
    UdpClient client;

    GameLink(const std::string &address, int port) : client(address, static_cast<unsigned short>(port)) {}

    void request(int keys) { client.request(keys); }

    // One frame; empty when none came within ten seconds.
    Bytes receive()
    {
        Bytes b;
        if (client.receive(b, 10000) < 0)
            b.clear();
        return b;
    }
};

// The bytes of a base64 text (a frame's packet and record on the stream).
Bytes unbase64(const std::string &s)
{
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes out;
    std::uint32_t v = 0;
    int bits = 0;
    for (char c : s) {
        std::size_t d = digits.find(c);
        if (d == std::string::npos)
            continue;
        v = v << 6 | static_cast<std::uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>(v >> bits));
        }
    }
    return out;
}

// --- a page's stream -------------------------------------------------------------------

// The next frame event's data on a page's stream, the events of other names passed over;
// null when none came.
nlohmann::json nextFrame(EventStream &r)
{
    std::string name;
    for (nlohmann::json e = r.next(&name); !e.is_null(); e = r.next(&name))
        if (name == "frame")
            return e;
    return nullptr;
}

nlohmann::json reportOf(const std::string &path)
{
    return nlohmann::json::parse(readFile(path), nullptr, false);
}

// --- the tests ---------------------------------------------------------------------------

// In lock step every frame the link sends reaches a page that keeps up, byte for byte,
// in order, with the keys it was played with; two pages get the same frames.
TEST(WatchStream, CarriesExactlyTheFramesTheGameLinkSends)
{
    WatchServer s("frames", "127.0.6.1", {"--lockstep", "--seed", "11", "--watch", "0"});
    ASSERT_NE(s.httpPort, 0) << s.err();
    EventStream page(s.address, s.httpPort), second(s.address, s.httpPort);
    for (EventStream *r : {&page, &second}) {
        std::string name;
        nlohmann::json hello = r->next(&name);
        ASSERT_EQ(name, "hello");
        EXPECT_EQ(hello["lockstep"], true);
        EXPECT_EQ(hello["seed"], 11);
    }
    GameLink link(s.address, s.udpPort);
    const int frames = 400;
    int shapesSeen = 0;
    for (int i = 0; i < frames; ++i) {
        int keys = 0x40 | (i * 7 % 32);
        link.request(keys);
        Bytes sent = link.receive();
        ASSERT_EQ(sent.size(), static_cast<std::size_t>(FRAME_SIZE)) << "frame " << i;
        for (EventStream *r : {&page, &second}) {
            nlohmann::json f = nextFrame(*r);
            ASSERT_FALSE(f.is_null()) << "frame " << i << " on the stream";
            ASSERT_EQ(f["index"], i);
            ASSERT_EQ(unbase64(f["packet"]), sent) << "frame " << i;
            EXPECT_EQ(f["keys"], keys);
            EXPECT_EQ(f["game"], 1);
            EXPECT_EQ(f["dropped"], 0);
            EXPECT_FALSE(unbase64(f["record"]).empty());
            shapesSeen = f["shapeCount"];
        }
    }
    EXPECT_EQ(page.waiting(), 0u) << "no frame the link did not send";
    nlohmann::json shapes = nlohmann::json::parse(httplib::Client(s.address, s.httpPort).Get("/shapes")->body);
    EXPECT_EQ(static_cast<int>(shapes.size()), shapesSeen);
    int copyright = 0;   // the copyright line, called bare, places itself: its own LABS travels with it
    for (const nlohmann::json &shape : shapes) {
        if (shape["address"] != ROM_COPYRIGHT)
            continue;
        ++copyright;
        EXPECT_EQ(shape["labs"], nlohmann::json::parse(R"({"x": 400.0, "y": 134.0, "scale": 1})"));
    }
    EXPECT_GT(copyright, 0);
    EXPECT_EQ(s.stop(), 0);
}

// Pages come and go: up to eight watch at once and all get the frames, a ninth is turned
// away until one of them leaves.
TEST(WatchStream, PagesJoinAndLeaveUpToEightAtOnce)
{
    WatchServer s("pages", "127.0.6.7", {"--lockstep", "--seed", "2", "--watch", "0"});
    ASSERT_NE(s.httpPort, 0) << s.err();
    std::vector<std::unique_ptr<EventStream>> pages;
    for (int i = 0; i < 8; ++i) {
        pages.push_back(std::make_unique<EventStream>(s.address, s.httpPort));
        std::string name;
        ASSERT_FALSE(pages.back()->next(&name).is_null()) << "page " << i;
        ASSERT_EQ(name, "hello");
    }
    httplib::Client ninth(s.address, s.httpPort);
    ninth.set_read_timeout(10, 0);
    auto refused = ninth.Get("/stream");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);

    GameLink link(s.address, s.udpPort);
    link.request(0x40);
    Bytes sent = link.receive();
    for (auto &p : pages) {
        nlohmann::json f = nextFrame(*p);
        ASSERT_FALSE(f.is_null());
        EXPECT_EQ(unbase64(f["packet"]), sent);
    }
    pages.erase(pages.begin() + 3);   // one page leaves; its place is free again
    for (int tries = 0; tries < 1200; ++tries) {   // up to a minute: a generous bound
        pages.push_back(std::make_unique<EventStream>(s.address, s.httpPort));
        std::string name;
        nlohmann::json hello = pages.back()->next(&name);
        if (!hello.is_null() && name == "hello")
            break;
        pages.pop_back();   // the server has not noticed the page leave yet
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(pages.size(), 8u);
    link.request(0x40);
    sent = link.receive();
    for (auto &p : pages)
        EXPECT_EQ(unbase64(nextFrame(*p)["packet"]), sent);
    pages.clear();
    EXPECT_EQ(s.stop(), 0);
}

// What the HTTP side answers to requests it has no use for; the game goes on after them.
TEST(WatchHttp, BadRequestsGetFourHundredsAndTheGameGoesOn)
{
    struct Case {
        const char *id;
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"garbage", "GARBAGE\r\n\r\n", 400},
        {"no-version", "GET /\r\n\r\n", 400},
        {"unknown-path", "GET /etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"dot-dot", "GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"post", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\nhi", 405},
        {"delete", "DELETE /stream HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
        {"huge-body", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\nConnection: close\r\n\r\n", 413},
        {"bad-length", "GET / HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\nConnection: close\r\n\r\n", 400},
        {"long-line", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
    };
    WatchServer s("bad", "127.0.6.2", {"--lockstep", "--seed", "3", "--watch", "0"});
    ASSERT_NE(s.httpPort, 0) << s.err();
    GameLink link(s.address, s.udpPort);
    for (const Case &c : cases) {
        std::string answer = httpExchange(s.address, s.httpPort, c.request);
        int status = httpStatus(answer);
        EXPECT_EQ(status, c.status) << c.id << ": " << answer.substr(0, 200);
        link.request(0x40);
        EXPECT_EQ(link.receive().size(), static_cast<std::size_t>(FRAME_SIZE)) << "the game after " << c.id;
    }
    std::string page = httpExchange(s.address, s.httpPort, "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(httpStatus(page), 200);
    EXPECT_NE(page.find("<canvas id=\"screen\""), std::string::npos);
    EXPECT_NE(page.find("function drawFrame("), std::string::npos) << "the viewer's drawing script, built in";
    EXPECT_EQ(s.stop(), 0);
}

// Command lines that must not start a live view, and what the server says.
TEST(WatchCommandLine, AddressesOffLoopbackAndBadPortsAreRefused)
{
    struct Case {
        const char *id;
        std::vector<std::string> args;
        int exitCode;
        const char *message;
    };
    const Case cases[] = {
        {"private-address", {"--watch", "10.0.0.1:8979"}, 1, "only loopback"},
        {"any-address", {"--watch", "0.0.0.0:8979"}, 1, "only loopback"},
        {"bind-off-loopback", {"--bind", "192.168.1.1", "--watch", "8979"}, 1, "only loopback"},
        {"watch-off-bind", {"--bind", "127.0.6.3", "--watch", "192.168.1.1:8979"}, 1, "only loopback"},
        {"not-an-address", {"--watch", "localhost:8979"}, 1, "not an IPv4 address"},
        {"not-a-port", {"--watch", "127.0.0.1:http"}, 1, "not a port number"},
        {"port-too-big", {"--watch", "70000"}, 1, "not a port number"},
        {"empty", {"--watch", ""}, 1, "not a port number"},
    };
    for (const Case &c : cases) {
        std::string dir = freshTestDir(std::string("watch-cli-") + c.id);
        std::vector<std::string> argv{SERVER_PROGRAM, "--port", "0", "--lockstep"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ChildProcess p(argv, dir + "/out", dir + "/err");
        EXPECT_EQ(p.wait(20), c.exitCode) << c.id;
        EXPECT_NE(readFile(dir + "/err").find(c.message), std::string::npos) << c.id << ": "
                                                                                  << readFile(dir + "/err");
    }
}

// A port another server's live view holds cannot be taken: exit code 2, as for the game's.
TEST(WatchCommandLine, ATakenPortEndsTheServer)
{
    WatchServer first("taken", "127.0.6.4", {"--lockstep", "--watch", "0"});
    ASSERT_NE(first.httpPort, 0) << first.err();
    std::string dir = freshTestDir("watch-taken-second");
    ChildProcess second({SERVER_PROGRAM, "--bind", "127.0.6.4", "--port", "0", "--lockstep", "--watch",
                         std::to_string(first.httpPort)},
                        dir + "/out", dir + "/err");
    EXPECT_EQ(second.wait(20), 2);
    EXPECT_NE(readFile(dir + "/err").find("cannot listen"), std::string::npos) << readFile(dir + "/err");
    EXPECT_EQ(first.stop(), 0);
}

// A real-time run of a fixed number of frames with two pages: one that never reads its
// stream, on a socket with a small receive buffer, and one that reads.
struct PaceRun {
    nlohmann::json report;
    int exitCode = -1;
    int framesRead = 0;
    bool inOrder = true;       // the reading page's frames came in the order played
    std::uint64_t lastIndex = 0;
    int stalledFrames = 0;     // frames that reached the stalled page's socket in the end
};

PaceRun runBesideAStalledPage(const std::string &name, int frames)
{
    PaceRun out;
    std::string reportFile = freshTestDir("watch-pace-report-" + name) + "/report.json";
    WatchServer s(name, "127.0.0.1",
                  {"--frames", std::to_string(frames), "--seed", "5", "--watch", "0", "--report", reportFile});
    if (s.httpPort == 0)
        return out;
    // A small receive buffer, so that the server's writes to it soon have nowhere to go.
    int stalled = httpConnect(s.address, s.httpPort, 2048);
    std::string get = "GET /stream HTTP/1.1\r\nHost: x\r\n\r\n";
    send(stalled, get.data(), get.size(), MSG_NOSIGNAL);
    {
        EventStream page(s.address, s.httpPort);
        GameLink link(s.address, s.udpPort);
        link.request(0x40);   // the real-time game starts with the first request and goes on alone
        for (nlohmann::json f = nextFrame(page); !f.is_null(); f = nextFrame(page)) {
            std::uint64_t index = f["index"];
            out.inOrder = out.inOrder && (out.framesRead == 0 || index > out.lastIndex);
            out.framesRead += 1;
            out.lastIndex = index;
        }
    }
    out.exitCode = s.process->wait(120);
    std::string got;
    char buf[65536];
    for (ssize_t n; (n = recv(stalled, buf, sizeof buf, 0)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    for (std::size_t at = 0; (at = got.find("event: frame", at)) != std::string::npos; at += 12)
        out.stalledFrames += 1;
    close(stalled);
    out.report = reportOf(reportFile);
    return out;
}

// A page that never reads holds up neither the game nor another page: the game plays all
// its frames and ends by itself, the reading page follows it to its second half, and the
// stalled page's queue loses what it cannot take.  How late the frames came is the
// machine's pace, printed and not judged.
TEST(WatchPace, APageThatNeverReadsHoldsUpNothing)
{
    constexpr int FRAMES = 600;
    PaceRun r = runBesideAStalledPage("stalled", FRAMES);
    ASSERT_TRUE(r.report.is_object()) << "no report";
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report["frames_sent"].get<int>(), FRAMES);
    EXPECT_GT(r.framesRead, 0);
    EXPECT_TRUE(r.inOrder);
    EXPECT_GE(r.lastIndex, static_cast<std::uint64_t>(FRAMES / 2)) << "the reading page went on beside the stalled one";
    EXPECT_LT(r.stalledFrames, FRAMES / 2) << "the page that never read lost frames";
    std::printf("%d frames, %d late; the reading page got %d, the stalled page %d\n", FRAMES,
                r.report["late_frames"].get<int>(), r.framesRead, r.stalledFrames);
}

} // namespace
