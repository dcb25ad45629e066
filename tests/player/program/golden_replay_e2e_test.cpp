// golden_replay_e2e_test.cpp -- a fixed game replayed through the real player, compared with golden files
//
// A scripted source plays a few hundred assembled frames (moving asteroids, a turning
// ship, shots of its own and a foreign one, a UFO, an invalid frame, a frame-number gap,
// frames without the ship) to the real player over loopback, with every trace bit
// set.  The key byte of every request and the whole trace, time fields masked, must match
// tests/data/replay_keys.golden and tests/data/replay_trace.golden.
//
// To rewrite the golden files on purpose, after a change meant to alter the player's
// behaviour: AST_UPDATE_GOLDEN=1 build/tests/player/program/player_e2e_tests
// --gtest_filter='GoldenReplay.*', then read `git diff tests/data` before committing.
#include "support/frame_source.h"
#include "support/process.h"
#include "support/dvg.h"
#include "support/programs.h"

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int FRAMES = 300;
constexpr int INVALID_FRAME = 150;      // word 0 says "not a frame"
constexpr int GAP_FRAME = 200;          // from here on the frame numbers skip one
constexpr int SHIP_GONE_FROM = 260;     // frames without a ship ...
constexpr int SHIP_BACK_AT = 275;       // ... until here
constexpr int UFO_FROM = 60, UFO_UNTIL = 140;
constexpr int FOREIGN_SHOT_FROM = 90, FOREIGN_SHOT_UNTIL = 112;
constexpr int OWN_SHOT_EVERY = 12, OWN_SHOT_LIFE = 18;

// The ship's facing vectors, in whole units, once round the circle.
const int FACINGS[][2] = {
    {14, 2},    {13, 5},    {12, 7},   {10, 10},  {7, 12},    {5, 13},    {2, 14},
    {-2, 14},   {-5, 13},   {-7, 12},  {-10, 10}, {-12, 7},   {-13, 5},   {-14, 2},
    {-14, -2},  {-13, -5},  {-12, -7}, {-10, -10}, {-7, -12}, {-5, -13},  {-2, -14},
    {2, -14},   {5, -13},   {7, -12},  {10, -10}, {12, -7},   {13, -5},   {14, -2},
};
constexpr int FACING_COUNT = static_cast<int>(std::size(FACINGS));

struct Rock {
    int x, y, vx, vy, scale, shape, from, until;
};

// Asteroids that drift across the screen edges; the fourth flies at the ship and is
// gone just after it would hit.
const Rock ROCKS[] = {
    {100, 100, 3, 1, 0, 1, 0, FRAMES},   {900, 200, -2, 3, 15, 2, 0, FRAMES},
    {500, 800, 1, -4, 14, 3, 0, 180},    {620, 520, -1, -1, 0, 4, 0, 123},
    {200, 900, 5, 2, 15, 1, 30, FRAMES}, {1000, 600, -3, -2, 14, 2, 0, FRAMES},
    {800, 50, 2, 5, 0, 3, 100, FRAMES},
};

int wrap(int v) { return ((v % 1024) + 1024) % 1024; }

int shipX(int n) { return 300 + n / 5; }
int shipY(int) { return 400; }
const int *facing(int n) { return FACINGS[(n / 5) % FACING_COUNT]; }

// Frame n of the replay, as the server would send it.
std::vector<std::uint8_t> replayFrame(int n)
{
    DisplayList list;
    list.frameNumber((n + 1 + (n >= GAP_FRAME ? 1 : 0)) & 0xFF);
    if (n == INVALID_FRAME)
        list.start(0x0000);

    // The score in the corner: characters, and a subroutine that is no character.
    list.labs(100, 900, 1).jsrl(ROM_CHAR_DIGITS[1]).jsrl(ROM_CHAR_DIGITS[2]).jsrl(DVG_CHAR_0).jsrl(DVG_CHAR_SPACE).jsrl(ROM_COPYRIGHT);
    list.svec(2, 1, -1, 7);

    for (const Rock &r : ROCKS)
        if (n >= r.from && n < r.until)
            list.asteroid(wrap(r.x + r.vx * n), wrap(r.y + r.vy * n), r.scale, r.shape);
    if (n >= UFO_FROM && n < UFO_UNTIL)
        list.ufo(wrap((n - UFO_FROM) * 6), 700, 15);

    bool shipShown = n < SHIP_GONE_FROM || n >= SHIP_BACK_AT;
    if (shipShown)
        list.ship(shipX(n), shipY(n), facing(n)[0], facing(n)[1]);

    // Own shots leave the muzzle every OWN_SHOT_EVERY frames and fly along the facing.
    for (int born = 0; born <= n; born += OWN_SHOT_EVERY) {
        int age = n - born;
        if (age >= OWN_SHOT_LIFE || born >= SHIP_GONE_FROM)
            continue;
        const int *f = facing(born);
        int x = shipX(born) + f[0] * 1414 / 1000 + f[0] * age * 8 / 14;
        int y = shipY(born) + f[1] * 1414 / 1000 + f[1] * age * 8 / 14;
        list.shot(wrap(x), wrap(y));
    }
    // A foreign shot that comes for the ship from the upper right.
    if (n >= FOREIGN_SHOT_FROM && n < FOREIGN_SHOT_UNTIL) {
        int left = FOREIGN_SHOT_UNTIL - n;
        list.shot(shipX(n) + 5 * left, shipY(n) + 5 * left);
    }
    list.halt();
    return std::vector<std::uint8_t>(list.bytes().begin(), list.bytes().end());
}

struct Replay {
    std::string keys;    // one line per request: its number and key byte
    std::string trace;   // up to the request that answers the last frame, times masked
    std::string console;
    bool served;         // the player asked for a frame after the last one served
};

// Every "t=" followed by two numbers (blank-padded, separated by a comma) becomes "t=..":
// the seconds and milliseconds of the sent-keys lines and the frame dump titles.
std::string maskTimes(const std::string &trace)
{
    std::string out;
    size_t from = 0;
    for (size_t at; (at = trace.find("t=", from)) != std::string::npos;) {
        size_t p = at + 2;
        auto number = [&]() {
            while (p < trace.size() && trace[p] == ' ')
                ++p;
            size_t digits = p;
            while (p < trace.size() && std::isdigit(static_cast<unsigned char>(trace[p])))
                ++p;
            return p > digits;
        };
        bool time = number() && p < trace.size() && trace[p++] == ',' && number();
        out.append(trace, from, at - from);
        out += time ? "t=.." : "t=";
        from = time ? p : at + 2;
    }
    out.append(trace, from, std::string::npos);
    return out;
}

// Plays the replay once, to the real-clock player: the frames and a few more, whose
// cycles push the compared part of the trace out of the player's buffer; once it asks
// for the next one, the player is stopped, its ten-minute run far from over however slow
// the machine.  The comparison stops at the first request sent after the last frame.
Replay playReplay(const std::string &name)
{
    constexpr int SERVED = FRAMES + 20;   // a cycle writes about 2 KB of trace
    FrameSource source([](int n, const std::vector<std::uint8_t> &) {
        return n < SERVED ? replayFrame(n) : std::vector<std::uint8_t>{};
    });
    std::string dir = freshTestDir(name);
    std::string tracePath = dir + "/trace.txt";
    ChildProcess player({PLAYER_PROGRAM, source.address(), "-F=" + tracePath, "-T=31"}, dir + "/out", dir + "/err");
    for (int i = 0; i < 12000 && player.running() && source.requests().size() <= SERVED; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Replay replay;
    replay.served = source.requests().size() > SERVED;
    player.signal(SIGKILL);
    player.wait(30);
    replay.console = readFile(dir + "/err");

    auto requests = source.finish();
    for (size_t i = 0; i <= FRAMES && i < requests.size(); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%zu %02X\n", i, requests[i].size() > 6 ? requests[i][6] : 0);
        replay.keys += line;
    }

    std::string trace = readFile(tracePath);
    size_t at = 0;
    for (int sent = 0; sent <= FRAMES && at != std::string::npos; ++sent) {
        at = trace.find("\n*ShotAnz=", at);
        if (at != std::string::npos)
            at = trace.find('\n', at + 1);
    }
    if (at != std::string::npos)
        trace.resize(at + 1);
    // The program's path and the clock differ from run to run.
    for (size_t p; (p = trace.find(PLAYER_PROGRAM)) != std::string::npos;)
        trace.replace(p, std::string(PLAYER_PROGRAM).size(), "asteroids-player");
    replay.trace = maskTimes(trace);
    return replay;
}

std::string goldenPath(const char *file) { return std::string(TEST_DATA_DIR) + "/" + file; }

// The player waits a real second before it repeats a request, so a machine that pauses
// the source or the player for a moment changes nothing: one run must match.
TEST(GoldenReplay, KeysAndTraceMatchTheGoldenFiles)
{
    const std::string keysFile = goldenPath("replay_keys.golden");
    const std::string traceFile = goldenPath("replay_trace.golden");

    if (std::getenv("AST_UPDATE_GOLDEN") != nullptr) {
        Replay first = playReplay("replay-update-1");
        Replay second = playReplay("replay-update-2");
        ASSERT_TRUE(first.served && second.served) << first.console;
        ASSERT_EQ(first.keys, second.keys) << "two runs differ; not rewriting";
        ASSERT_EQ(first.trace, second.trace) << "two runs differ; not rewriting";
        std::ofstream(keysFile, std::ios::binary) << first.keys;
        std::ofstream(traceFile, std::ios::binary) << first.trace;
        GTEST_SKIP() << "rewrote " << keysFile << " and " << traceFile;
    }

    const std::string goldenKeys = readFile(keysFile);
    const std::string goldenTrace = readFile(traceFile);
    ASSERT_FALSE(goldenKeys.empty()) << "missing " << keysFile;
    ASSERT_FALSE(goldenTrace.empty()) << "missing " << traceFile;

    Replay replay = playReplay("replay");
    ASSERT_TRUE(replay.served) << replay.console;
    EXPECT_EQ(replay.keys, goldenKeys);
    if (replay.trace == goldenTrace)
        return;
    // The first differing line says more than the whole trace.
    size_t diff = 0;
    while (diff < replay.trace.size() && diff < goldenTrace.size() && replay.trace[diff] == goldenTrace[diff])
        ++diff;
    size_t lineStart = goldenTrace.rfind('\n', diff == 0 ? 0 : diff - 1);
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    ADD_FAILURE() << "trace differs at byte " << diff << ", line starting\n  golden: "
                  << goldenTrace.substr(lineStart, 120) << "\n  played: " << replay.trace.substr(lineStart, 120);
}

} // namespace
