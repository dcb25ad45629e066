// ace_program_test.cpp -- the asteroids-ace program over loopback UDP: against the real
// server in lock step its keys are the arena's, and against a server of the test's own it
// ends or waits on bad input as the player does
#include "arena/arena.h"
#include "support/lockstep_keys.h"
#include "support/loopback.h"
#include "support/files.h"
#include "support/process.h"
#include "support/programs.h"
#include "net/udp.h"
#include "wire/wire.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using arena::ArenaPlayer, arena::RunResult, arena::playRun;
using net::UDP_INVALID, net::UdpEndpoint, net::udpClose, net::udpReceive, net::udpSend;

namespace {

constexpr long long SECOND_NS = 1000000000LL;
constexpr long long GENEROUS_NS = 120 * SECOND_NS;

// The real asteroids-ace against the real asteroids-server in lock step, with the same
// seed: the keys the server recorded are the arena's ace's, frame by frame.
TEST(AceProgram, LockStepKeysAreTheArenas)
{
    constexpr int FRAMES = 3000;
    const std::string dir = freshTestDir("ace-same-cycle");
    LockStepGame game = playLockStep(
        dir, "ace", 21, FRAMES,
        [](const std::string &address) {
            return std::vector<std::string>{ACE_PROGRAM, address, "--port", std::to_string(LINK_PORT)};
        },
        SIGTERM);
    EXPECT_EQ(game.exitCode, 0);

    std::vector<int> arena;
    RunResult result = playRun(ArenaPlayer::Ace, 21, FRAMES, nullptr, [&](int, int k) { arena.push_back(k); });
    expectSameKeys(arena, game.keys);
    EXPECT_GT(result.shots, 0);
    EXPECT_GT(result.score, 0);
    std::string err = readFile(dir + "/ace.err");
    EXPECT_NE(err.find("stopped by a signal"), std::string::npos) << err;
}

// A server of the test's own on a loopback address nobody else holds: it answers each
// request with `reply` (nothing when empty).
struct OwnServer {
    std::string address;
    int socket = UDP_INVALID;
    OwnServer() { socket = bindOwnLoopback(LINK_PORT, &address); }
    ~OwnServer() { udpClose(socket); }

    // The next request within a generous bound; false when none came.
    bool request(UdpEndpoint *from, std::string *bytes)
    {
        char buf[64];
        int n = udpReceive(socket, buf, sizeof buf, from, GENEROUS_NS);
        if (n < 0)
            return false;
        bytes->assign(buf, static_cast<size_t>(std::min<int>(n, sizeof buf)));
        return true;
    }
};

struct BadCase {
    const char *name;
    int length;          // of every datagram sent back (0: none, a silent server)
    bool garbled;        // bytes of no display list
    int exitCode;        // after the bad datagram, or after SIGINT
    const char *message; // on standard error
};

const BadCase BAD_CASES[] = {
    {"short_datagram_ends", 100, true, 1, "a datagram of 100 bytes, not a frame of 1026"},
    {"long_datagram_ends", 1500, true, 1, "a datagram of 1500 bytes, not a frame of 1026"},
    {"one_byte_datagram_ends", 1, false, 1, "a datagram of 1 bytes, not a frame of 1026"},
    {"garbled_frames_play_on", 1026, true, 0, "stopped by a signal"},
    {"silent_server_asked_again", 0, false, 0, "stopped by a signal"},
};

class AceBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(AceBadInput, EndsOrWaitsWithAClearMessage)
{
    const BadCase &c = GetParam();
    OwnServer server;
    const std::string dir = freshTestDir(std::string("ace-bad-") + c.name);
    ChildProcess ace({ACE_PROGRAM, server.address}, dir + "/ace.out", dir + "/ace.err");

    std::vector<unsigned char> reply(static_cast<size_t>(c.length));
    for (size_t i = 0; i < reply.size(); ++i)
        reply[i] = static_cast<unsigned char>(c.garbled ? (i * 131 + 7) ^ (i >> 3) : 0);
    UdpEndpoint from{};
    std::string bytes;
    // Three requests: answered (the ace plays on or ends), or unanswered (it asks again).
    int requests = 0;
    for (; requests < 3 && ace.running(); ++requests) {
        if (!server.request(&from, &bytes))
            break;
        EXPECT_EQ(bytes.size(), 8u);
        EXPECT_EQ(bytes.substr(0, 6), "kelvor");
        if (c.length > 0)
            udpSend(server.socket, reply.data(), c.length, from);
        if (c.exitCode != 0)
            break;
    }
    if (c.exitCode == 0) {
        EXPECT_EQ(requests, 3) << "the ace stopped asking";
        ace.signal(SIGINT);
    }
    EXPECT_EQ(ace.wait(60), c.exitCode);
    std::string err = readFile(dir + "/ace.err");
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(err.find("frames "), std::string::npos) << "no report: " << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, AceBadInput, testing::ValuesIn(BAD_CASES),
                         [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

// What a person meets first: the help, the version, and an address it will not play.
TEST(AceProgram, CommandLine)
{
    const std::string dir = freshTestDir("ace-command-line");
    struct Row {
        std::vector<std::string> args;
        int exitCode;
        const char *text;
    } rows[] = {
        {{"--help"}, 0, "--port"},
        {{"--version"}, 0, "asteroids-ace "},
        {{"10.0.0.1"}, 1, "not on loopback"},
        {{"no-address"}, 1, "is not an IPv4 address"},
        {{"127.0.0.1", "--port", "0"}, 105, "--port"},
    };
    int i = 0;
    for (const Row &r : rows) {
        std::vector<std::string> argv{ACE_PROGRAM};
        argv.insert(argv.end(), r.args.begin(), r.args.end());
        std::string out = dir + "/" + std::to_string(i) + ".out", err = dir + "/" + std::to_string(i) + ".err";
        ChildProcess p(argv, out, err);
        EXPECT_EQ(p.wait(60), r.exitCode) << r.args[0];
        std::string text = readFile(out) + readFile(err);
        EXPECT_NE(text.find(r.text), std::string::npos) << r.args[0] << ": " << text;
        ++i;
    }
}

} // namespace
