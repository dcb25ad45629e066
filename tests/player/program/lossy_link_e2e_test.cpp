// lossy_link_e2e_test.cpp -- the real player and the real lock-step server through a proxy
// that loses, doubles, delays and reorders datagrams, or cuts the link for a second
//
// The player is the fast-clock build: its ten-minute run passes in about three seconds of
// real time.  Its "ask again after a second of silence" is shortened to 50 ms of real time
// (AST_TEST_WAIT_RATE), so that a lost datagram costs a small part of the run; a pause of
// the machine may then make it ask again too, which these tests take as it comes.  They
// check what must hold however many frames a run gets: it ends on time with its
// statistics, the counts of the player, the proxy and the server agree, and FramesMissed
// is what the frames the proxy let through make of it.
#include "support/loopback.h"
#include "support/process.h"
#include "support/udp_proxy.h"
#include "support/case_id.h"
#include "support/programs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using case_print::PrintTo;

// One run of the player through the proxy.
struct LinkRun {
    int playerExit = -1;
    std::string console;
    nlohmann::json report;
    WayCounts up, down;               // towards the server, towards the player
    std::vector<int> framesFromServer; // the frame numbers the proxy got from the server
    std::vector<int> framesDelivered;  // the frame numbers the proxy sent the player
};

// An environment variable set for the programs started while this lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const char *value) : name_(name) { setenv(name, value, 1); }
    ~ScopedEnvironment() { unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    const char *name_;
};

// Plays one whole run: the server and the proxy each on port 1979 of a loopback address
// of their own, the player against the proxy.
LinkRun playThroughProxy(const std::string &name, std::uint64_t seed, Disturbance up, Disturbance down,
                         Outage outage = {})
{
    LinkRun r;
    std::string dir = freshTestDir("lossy-" + name);
    OwnAddressProcess server = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{SERVER_PROGRAM, "--bind", address, "--lockstep", "--seed", "15",
                                            "--report", dir + "/report.json"};
        },
        dir + "/server.out", dir + "/server.err");
    if (!server.process) {
        ADD_FAILURE() << "the server did not start: " << server.failure;
        return r;
    }
    UdpProxy proxy(server.address, 1979, seed, up, down, outage);
    ScopedEnvironment shortSilence("AST_TEST_WAIT_RATE", "20");
    ChildProcess player({PLAYER_FASTCLOCK, proxy.address()}, dir + "/player.out", dir + "/player.err");
    r.playerExit = player.wait(120);
    server.process->signal(SIGTERM);
    EXPECT_EQ(server.process->wait(60), 0);
    proxy.finish();
    r.console = readFile(dir + "/player.err");
    r.report = nlohmann::json::parse(readFile(dir + "/report.json"), nullptr, false);
    r.up = proxy.toServer();
    r.down = proxy.toPlayer();
    r.framesFromServer = proxy.frameNumbersReceived();
    r.framesDelivered = proxy.frameNumbersSent();
    return r;
}

// FramesMissed as the player counts it over a run of frame numbers: each number that
// does not follow the one before (the first follows 0).
long missesOf(const std::vector<int> &numbers)
{
    long misses = 0;
    int last = 0;
    for (int n : numbers) {
        if (n != (last + 1) % 256)
            ++misses;
        last = n;
    }
    return misses;
}

struct Statistics {
    long maxObjects = -1, frames = -1, missed = -1, seconds = -1;
};

// The player's closing lines, or all -1 when they are not there as they should be.
Statistics statisticsOf(const std::string &console)
{
    std::smatch m;
    std::regex lines("\nMaxObjects   = ([0-9]+)\n\nFrameCounter = ([0-9]+)\n\nFramesMissed = ([0-9]+)\n"
                     "\nTime         = ([0-9]+) min ([0-9]{2}) sec\n\npress any key...\n$");
    Statistics s;
    if (std::regex_search(console, m, lines)) {
        s.maxObjects = std::stol(m[1]);
        s.frames = std::stol(m[2]);
        s.missed = std::stol(m[3]);
        s.seconds = std::stol(m[4]) * 60 + std::stol(m[5]);
    }
    return s;
}

// What every run must show, whatever the proxy did and however fast the machine was.
void expectSoundRun(const LinkRun &r)
{
    EXPECT_EQ(r.playerExit, 0) << r.console;
    Statistics s = statisticsOf(r.console);
    std::printf("proxy to server: %ld in, %ld out, %ld lost, %ld doubled, %ld reordered, %ld delayed, %ld in the "
                "outage; to player: %ld in, %ld out, %ld lost, %ld doubled, %ld reordered, %ld delayed, %ld in the "
                "outage; player: %ld frames decoded, %ld missed\n",
                r.up.received, r.up.sent, r.up.dropped, r.up.duplicated, r.up.reordered, r.up.delayed,
                r.up.lostInOutage, r.down.received, r.down.sent, r.down.dropped, r.down.duplicated,
                r.down.reordered, r.down.delayed, r.down.lostInOutage, s.frames, s.missed);
    ASSERT_GE(s.frames, 0) << "no statistics:\n" << r.console;
    // On time: past 601 s, and at most one wait for a resend later (50 ms of silence is
    // 10 s on the fast clock).  A pause of the machine lands in the 200-times clock as
    // well: the bound leaves room for three seconds of it, so that only a run that goes
    // on far past its end fails, however loaded the machine.
    EXPECT_GE(s.seconds, 602) << r.console;
    EXPECT_LE(s.seconds, 602 + 10 + 3 * 200) << r.console;

    // The server answered every request it got, all of them passed on by the proxy, with
    // one frame, numbered one after the other as they reached the proxy.  (The last few
    // may still be on their way when the server stops.)
    ASSERT_TRUE(r.report.is_object());
    EXPECT_EQ(r.report["frames_sent"], r.report["requests"]);
    EXPECT_EQ(r.report["ignored_datagrams"], 0);
    EXPECT_LE(r.report["requests"].get<long>(), r.up.sent);
    EXPECT_LE(r.down.received, r.report["frames_sent"].get<long>());
    EXPECT_EQ(missesOf(r.framesFromServer), 0);
    for (const WayCounts *w : {&r.up, &r.down})
        EXPECT_EQ(w->sent + w->dropped + w->lostInOutage, w->received + w->duplicated);

    // The player decodes some of the frames the proxy sent it, in their order: it keeps
    // the newest of those that wait together, and the last may come after it stopped.
    // Leaving out one frame changes the count of misses by -2 to +1, so FramesMissed lies
    // within that of the misses of the frames as sent.
    long delivered = static_cast<long>(r.framesDelivered.size());
    long skipped = delivered - s.frames;
    EXPECT_GE(skipped, 0) << "decoded more frames than it was sent";
    long sentMisses = missesOf(r.framesDelivered);
    EXPECT_GE(s.missed, sentMisses - 2 * skipped) << "frames sent " << delivered << ", decoded " << s.frames;
    EXPECT_LE(s.missed, sentMisses + skipped) << "frames sent " << delivered << ", decoded " << s.frames;
    EXPECT_LE(s.maxObjects, 64);
}

struct LinkCase {
    const char *id;
    std::uint64_t seed;
    Disturbance each;     // the same each way
    bool scores;          // enough gets through for the player to score
};

// With seed 160 each way loses a datagram and doubles or reorders one within its first
// ten, so every kind of trouble comes however few frames a run gets.
const LinkCase LINK_CASES[] = {
    {"loss5_dup2_reorder2", 160, {0.05, 0.02, 0.02, 0, 30, 20}, true},
    {"loss50", 160, {0.50, 0, 0, 0, 30, 20}, false},
    {"dup_reorder_delay", 160, {0, 0.02, 0.02, 0.02, 5, 5}, true},
};

class ThroughALossyLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ThroughALossyLink, EndsOnTimeWithStatisticsThatAgree)
{
    const LinkCase &c = GetParam();
    LinkRun r = playThroughProxy(c.id, c.seed, c.each, c.each);
    expectSoundRun(r);
    for (const WayCounts *w : {&r.up, &r.down}) {
        EXPECT_EQ(w->dropped > 0, c.each.drop > 0);
        EXPECT_EQ(w->duplicated + w->reordered > 0, c.each.duplicate + c.each.reorder > 0);
    }
    if (c.scores) {
        // A run of many frames, played well.
        Statistics s = statisticsOf(r.console);
        EXPECT_GT(s.frames, 200) << r.console;
        ASSERT_TRUE(r.report.is_object());
        EXPECT_GT(r.report["totals"]["shots_fired"].get<long>(), 0);
        EXPECT_GT(r.report["totals"]["score"].get<long>(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ThroughALossyLink, ::testing::ValuesIn(LINK_CASES),
                         caseId);

// The link goes dead both ways for a second after the 20th frame: the player's request
// is lost, it asks again, and once the link is back it plays on.
TEST(LossyLink, OutageOfASecondMidRun)
{
    const int framesBefore = 20;
    LinkRun r = playThroughProxy("outage", 7, {}, {}, Outage{framesBefore, 1000});
    expectSoundRun(r);
    EXPECT_GE(r.up.lostInOutage, 1) << "the request after the last frame was not lost";
    EXPECT_GE(r.up.sentAfterOutage, 1) << "the player did not ask again";
    EXPECT_GE(r.down.sentAfterOutage, 1);
    EXPECT_GT(statisticsOf(r.console).frames, framesBefore) << r.console;
}

} // namespace
