// server_flood_e2e_test.cpp -- the real lock-step server flooded with datagrams that are no
// requests while the real player plays it
//
// Every length from 0 to 65,507 bytes, random bytes, and near misses of a request: the
// server must count each one as ignored, answer the player as ever and keep its memory.
// The flood goes only as fast as the server's socket takes it (its queue as /proc/net/udp
// shows it), so that the kernel drops none, or counts those it drops there.
#include "support/loopback.h"
#include "support/process.h"
#include "support/programs.h"
#include "support/udp_client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <numeric>
#include <poll.h>
#include <random>
#include <regex>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MAX_DATAGRAM = 65507;

// A socket's receive queue and drops as /proc/net/udp shows them.
struct SocketQueue {
    bool found = false;
    long bytes = 0;
    long drops = 0;
};

SocketQueue udpQueueOf(const std::string &address, int port)
{
    char local[32];
    std::snprintf(local, sizeof local, "%08X:%04X", inet_addr(address.c_str()), port);
    std::ifstream in("/proc/net/udp");
    std::string line;
    SocketQueue q;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string slot, localAddress, remote, state, queues, timer, retransmits, uid, timeout, inode, refs, ptr;
        long drops = 0;
        f >> slot >> localAddress >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode >>
            refs >> ptr >> drops;
        if (localAddress != local)
            continue;
        q.found = true;
        q.bytes = std::stol(queues.substr(queues.find(':') + 1), nullptr, 16);
        q.drops = drops;
    }
    return q;
}

long residentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

long readLong(const char *path)
{
    std::ifstream in(path);
    long v = -1;
    in >> v;
    return v;
}

// Sends datagrams to the server from one socket and one processor, so that they reach
// its queue in the order sent, and no faster than the queue takes them: each goes only
// when what may still wait there, counted generously, leaves room for it.
class PacedSender {
public:
    explicit PacedSender(const std::string &server)
        : limit_(readLong("/proc/sys/net/core/rmem_default") / 4 * 3), server_(server), client_(server, 1979)
    {
        CPU_ZERO(&before_);
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~PacedSender() { sched_setaffinity(0, sizeof before_, &before_); }

    // False when the server stopped taking datagrams for a long time.
    bool send(const char *bytes, std::size_t size)
    {
        // Above what the kernel charges for a datagram on loopback; the one sent last may
        // not have reached the queue when it is looked at.
        long cost = size < 16384 ? 2 * static_cast<long>(size) + 1024 : static_cast<long>(size) + 4096;
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (queued_ + cost > limit_) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            queued_ = udpQueueOf(server_, 1979).bytes + lastCost_;
            if (queued_ + cost > limit_)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        queued_ += cost;
        lastCost_ = cost;
        if (!client_.sendRaw(std::string(bytes, size)))
            return false;
        sent_ += 1;
        return true;
    }
    long sent() const { return sent_; }

    // Sends a request and waits for the frame that answers it: once it is here, the server
    // has taken every datagram sent before.
    bool requestAndAwaitFrame()
    {
        const char request[8] = {'k', 'e', 'l', 'v', 'o', 'r', 0x40, 0};
        if (!send(request, sizeof request))
            return false;
        std::vector<unsigned char> frame;
        return client_.receive(frame, 30000) == 1026;
    }

private:
    long limit_;
    std::string server_;
    cpu_set_t before_;
    UdpClient client_;
    long queued_ = 0;
    long lastCost_ = 0;
    long sent_ = 0;
};

// Sends the hostile datagrams through send: every length from 0 to the largest, starting
// like a request whose last byte is 1, in a seeded order; between them requests with bytes
// after them, every single-byte change of a request outside its key byte, and seeded
// random datagrams.  Returns how many were sent, or -1 when send failed.
long sendHostileDatagrams(const std::function<bool(const char *, std::size_t)> &send)
{
    std::vector<std::string> others;
    const std::string request("kelvor\x40\x00", 8);
    for (std::size_t length : {9, 10, 16, 1026, 2047, 2048, 2049, 4096, MAX_DATAGRAM})
        others.push_back(request + std::string(length - 8, '\0'));
    for (std::size_t at : {0, 1, 2, 3, 4, 5, 7})
        for (int v = 0; v < 256; ++v) {
            std::string r = request;
            r[at] = static_cast<char>(v);
            if (r != request)
                others.push_back(r);
        }
    std::mt19937 random(15);
    for (int i = 0; i < 20000; ++i) {
        std::string r(i % 2 == 0 ? 8 : random() % 2100, '\0');
        for (char &c : r)
            c = static_cast<char>(random());
        others.push_back(r);
    }
    std::shuffle(others.begin(), others.end(), random);

    std::string sweep(MAX_DATAGRAM, '\0');
    for (int i = 0; i < MAX_DATAGRAM; ++i)
        sweep[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 3);
    sweep.replace(0, 8, std::string("kelvor\x40\x01", 8));
    std::vector<std::size_t> lengths(MAX_DATAGRAM + 1);
    std::iota(lengths.begin(), lengths.end(), 0);
    std::shuffle(lengths.begin(), lengths.end(), random);

    long count = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        if (!send(sweep.data(), lengths[i]))
            return -1;
        count += 1;
        for (; next < others.size() && next * lengths.size() < (i + 1) * others.size(); ++next, ++count)
            if (!send(others[next].data(), others[next].size()))
                return -1;
    }
    for (; next < others.size(); ++next, ++count)
        if (!send(others[next].data(), others[next].size()))
            return -1;
    return count;
}

long countOf(const std::string &text, const std::string &what)
{
    long n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

int statistic(const std::string &console, const std::string &name)
{
    std::smatch m;
    return std::regex_search(console, m, std::regex("\n" + name + " *= (-?[0-9]+)\n")) ? std::stoi(m[1]) : -1;
}

TEST(ServerFlood, IgnoresEveryHostileDatagramAndServesThePlayerOn)
{
    std::string dir = freshTestDir("server-flood");
    OwnAddressProcess started = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{SERVER_PROGRAM, "--bind", address, "--lockstep", "--seed", "15",
                                            "--report", dir + "/report.json"};
        },
        dir + "/server.out", dir + "/server.err");
    ASSERT_TRUE(started.process) << "the server did not start: " << started.failure;
    ChildProcess &server = *started.process;
    const std::string serverAddress = started.address;
    ASSERT_TRUE(udpQueueOf(serverAddress, 1979).found);
    long rssBefore = residentKb(server.pid());
    long dropsBefore = udpQueueOf(serverAddress, 1979).drops;

    ChildProcess player({PLAYER_FASTCLOCK, serverAddress, "-F=" + dir + "/trace.txt", "-T=8"}, dir + "/player.out",
                        dir + "/player.err");
    PacedSender flood(serverAddress);
    auto start = std::chrono::steady_clock::now();
    long hostile = sendHostileDatagrams([&](const char *d, std::size_t n) { return flood.send(d, n); });
    double floodSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_GT(hostile, 0) << "the server stopped taking datagrams after " << flood.sent();
    EXPECT_EQ(player.wait(120), 0);
    ASSERT_TRUE(flood.requestAndAwaitFrame()) << "the server no longer answers";
    long rssAfter = residentKb(server.pid());
    long drops = udpQueueOf(serverAddress, 1979).drops - dropsBefore;
    server.signal(SIGTERM);
    EXPECT_EQ(server.wait(60), 0);

    std::printf("flood: %ld datagrams in %.1f s, %ld dropped by the kernel; server memory %ld kB before, %ld kB "
                "after\n",
                hostile, floodSeconds, drops, rssBefore, rssAfter);
    // Every hostile datagram is counted as ignored, unless the kernel could not queue it
    // for the server (the flood waits for room, so as a rule none is dropped): the only
    // other datagrams are requests, the player's (one line each in its trace) and the one
    // above, and nothing hostile passes for one.
    nlohmann::json report = nlohmann::json::parse(readFile(dir + "/report.json"), nullptr, false);
    ASSERT_TRUE(report.is_object());
    long ignored = report["ignored_datagrams"].get<long>();
    long requests = report["requests"].get<long>();
    long playerRequests = countOf(readFile(dir + "/trace.txt"), "\n*ShotAnz=");
    EXPECT_LE(ignored, hostile);
    EXPECT_GE(ignored, hostile - drops) << drops << " dropped by the kernel";
    EXPECT_LE(requests, playerRequests + 1);
    EXPECT_LE(ignored + requests + drops, hostile + playerRequests + 1);
    EXPECT_LT(drops, hostile / 100) << "the flood went too fast for the server's queue";
    EXPECT_EQ(report["requests"], report["frames_sent"]);
    EXPECT_GT(rssBefore, 0);
    EXPECT_LT(rssAfter - rssBefore, 16 * 1024) << "the server's memory grew";

    // The player's run: whole, and every frame it missed is one the server sent it but it
    // did not decode (a frame it skipped after a late answer).
    std::string console = readFile(dir + "/player.err");
    EXPECT_NE(console.find("press any key..."), std::string::npos) << console;
    int frames = statistic(console, "FrameCounter");
    int missed = statistic(console, "FramesMissed");
    EXPECT_GT(frames, 0) << console;
    EXPECT_LE(frames, report["frames_sent"].get<int>());
    EXPECT_LE(missed, report["frames_sent"].get<int>() - frames) << console;
}

} // namespace
