// server_test.cpp -- the real asteroids-server over loopback: requests, stops, report, recording
#include "display/recording.h"
#include "display/run.h"
#include "support/server_process.h"
#include "version/version.h"
#include "support/case_id.h"
#include "support/programs.h"
#include "wire/wire.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <regex>
#include <cstring>
#include <string>
#include <vector>

using display::RECORD_HEADER_SIZE, display::RECORD_SIZE, display::RecordedRun, display::RunFrame,
      display::readRecording;
using game::EVENT_NEW_GAME;

namespace {

constexpr int ANSWER_MS = 30000;   // a lock-step answer is late only on a machine that has stalled
constexpr int EXIT_SECONDS = 60;

nlohmann::json readReport(const std::string &path)
{
    std::string text = readFile(path);
    return text.empty() ? nlohmann::json{} : nlohmann::json::parse(text, nullptr, false);
}

int frameNumber(const std::vector<unsigned char> &frame) { return frame[FRAME_NUMBER_AT]; }
int word0(const std::vector<unsigned char> &frame) { return frame[0] | frame[1] << 8; }

// In lock step every request is answered at once by one frame of 1026 bytes, numbered
// from 1, word 0 alternating between the two jumps; anything else, even a request whose
// last byte is not 0, is counted and dropped.
TEST(Server, LockstepAnswersEveryRequestAndIgnoresTheRest)
{
    std::string report = freshTestDir("server-report") + "/report.json";
    RunningServer server = startServer("lockstep", {"--lockstep", "--seed", "3", "--report", report});
    ASSERT_TRUE(server.process) << readFile(server.errPath);
    UdpClient client(server.port);
    std::vector<unsigned char> frame;
    for (int i = 1; i <= 300; ++i) {
        client.request(i % 3 == 0 ? 0x02 : 0x10);
        ASSERT_EQ(client.receive(frame, ANSWER_MS), FRAME_SIZE) << "request " << i;
        EXPECT_EQ(frameNumber(frame), i % 256);
        EXPECT_EQ(word0(frame), i % 2 == 1 ? 0xE001 : 0xE201);
    }
    const std::string junk[] = {
        std::string("kelvor\x40", 7),              // short
        std::string("kelvor\x40\x00\x00", 9),      // long
        std::string("kelvoR\x40\x00", 8),          // not the word
        std::string("kelvor\x40\x01", 8),          // last byte not 0
        std::string("kelvor\x54\xff", 8),
        std::string(),                             // empty
        std::string(FRAME_SIZE, 'x'),
    };
    for (const std::string &j : junk) {
        client.sendRaw(j);
        EXPECT_EQ(client.receive(frame, 100), -1) << "answered " << j.size() << " bytes";
    }
    client.request(0);
    ASSERT_EQ(client.receive(frame, ANSWER_MS), FRAME_SIZE);
    EXPECT_EQ(frameNumber(frame), 301 % 256);

    server.process->signal(SIGTERM);
    EXPECT_EQ(server.process->wait(EXIT_SECONDS), 0);
    nlohmann::json r = readReport(report);
    ASSERT_TRUE(r.is_object()) << readFile(report);
    EXPECT_EQ(r["version"], ASTEROIDS_VERSION);
    EXPECT_EQ(r["mode"], "lock-step");
    EXPECT_EQ(r["seed"], 3);
    EXPECT_EQ(r["frames_sent"], 301);
    EXPECT_EQ(r["requests"], 301);
    EXPECT_EQ(r["ignored_datagrams"], 7);
    ASSERT_EQ(r["games"].size(), 1u);
    EXPECT_EQ(r["games"][0]["frames"], 301);
    EXPECT_EQ(r["totals"]["shots_fired"], r["games"][0]["shots_fired"]);
    EXPECT_GT(r["totals"]["shots_fired"].get<int>(), 0);
    std::string out = readFile(server.outPath);
    EXPECT_NE(out.find("asteroids-server report: lock-step, seed 3"), std::string::npos) << out;
    EXPECT_NE(out.find("requests 301, other datagrams ignored 7"), std::string::npos) << out;
}

struct StopCase {
    const char *id;
    std::vector<std::string> args;
    int requests;        // sent one after the other, each waiting for its answer
    int expectFrames;    // frames received before the server stopped by itself
};

const StopCase STOP_CASES[] = {
    {"lockstep_frames", {"--lockstep", "--frames", "25"}, 27, 25},
    {"realtime_frames", {"--frames", "20"}, 1, 20},
    {"realtime_seconds", {"--seconds", "0.5"}, 1, -1},
};

class StopsByItself : public ::testing::TestWithParam<StopCase> {};

// With --frames or --seconds the server ends on its own, with exit code 0 and its report.
// In real time the frames keep coming without further requests, numbered one after the
// other, every one the report counts; how many half a second holds is the machine's pace.
TEST_P(StopsByItself, AtItsLimit)
{
    const StopCase &c = GetParam();
    RunningServer server = startServer(c.id, c.args);
    ASSERT_TRUE(server.process) << readFile(server.errPath);
    UdpClient client(server.port);
    std::vector<unsigned char> frame;
    int received = 0;
    for (int i = 0; i < c.requests; ++i) {
        client.request(0);
        // Lock step: one answer to each request.  Real time: every frame up to the
        // server's end (a frame sent is queued on loopback before the server goes, so once
        // it has ended the rest is waiting), within a generous bound.
        bool ended = false;
        for (int silent = 0; silent < 12000;) {
            if (client.receive(frame, 10) == FRAME_SIZE) {
                received += 1;
                EXPECT_EQ(frameNumber(frame), received % 256);
                if (c.requests > 1)
                    break;
            } else if (ended) {
                break;
            } else {
                ended = !server.process->running();
                silent += 1;
            }
        }
    }
    EXPECT_EQ(server.process->wait(EXIT_SECONDS), 0);
    std::string out = readFile(server.outPath);
    int sent = -1;
    std::smatch m;
    if (std::regex_search(out, m, std::regex("frames sent ([0-9]+)")))
        sent = std::stoi(m[1]);
    EXPECT_EQ(received, sent) << out;
    if (c.expectFrames >= 0)
        EXPECT_EQ(received, c.expectFrames);
    else
        EXPECT_GE(received, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, StopsByItself, ::testing::ValuesIn(STOP_CASES),
                         caseId);

// SIGINT before anything was played still stops cleanly with a report.
TEST(Server, InterruptBeforeTheFirstRequest)
{
    RunningServer server = startServer("interrupt", {});
    ASSERT_TRUE(server.process);
    server.process->signal(SIGINT);
    EXPECT_EQ(server.process->wait(EXIT_SECONDS), 0);
    EXPECT_NE(readFile(server.outPath).find("frames sent 0"), std::string::npos)
        << readFile(server.outPath);
}

struct StatusCase {
    const char *id;
    std::vector<std::string> args;
    bool statusLine;     // standard error (a file here, no terminal) gets the status line
};

const StatusCase STATUS_CASES[] = {
    {"no_terminal", {}, false},
    {"status_line", {"--status-line"}, true},
};

class StatusLine : public ::testing::TestWithParam<StatusCase> {};

// Standard error is a file here: the status line comes only when --status-line asks for
// it, each rewrite after a carriage return, the last one with every frame counted and a
// newline; the start line stays a line of its own before it, so a reader of the pipe
// still finds the serving words.
TEST_P(StatusLine, OnStandardErrorOnlyWhenAskedOrATerminal)
{
    const StatusCase &c = GetParam();
    std::vector<std::string> args{"--lockstep", "--seed", "3", "--frames", "25"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunningServer server = startServer(c.id, args);
    ASSERT_TRUE(server.process) << readFile(server.errPath);
    UdpClient client(server.port);
    std::vector<unsigned char> frame;
    for (int i = 1; i <= 25; ++i) {
        client.request(0);
        ASSERT_EQ(client.receive(frame, ANSWER_MS), FRAME_SIZE) << "request " << i;
    }
    EXPECT_EQ(server.process->wait(EXIT_SECONDS), 0);
    std::string err = readFile(server.errPath);
    std::size_t serving = err.find(SERVING_WORDS);
    ASSERT_NE(serving, std::string::npos) << err;
    std::size_t firstStatus = err.find('\r');
    if (!c.statusLine) {
        EXPECT_EQ(firstStatus, std::string::npos) << err;
        EXPECT_EQ(err.find("frames "), std::string::npos) << err;
        return;
    }
    ASSERT_NE(firstStatus, std::string::npos) << err;
    EXPECT_LT(err.find('\n', serving), firstStatus) << err;
    std::string last = err.substr(err.rfind('\r') + 1);
    EXPECT_TRUE(std::regex_match(last, std::regex(" *[0-9]+:[0-9]{2}  frames 25 +game 1 +score [0-9]+ +ships [0-9]+ "
                                                  "+wave [0-9]+ +\n")))
        << last;
}

INSTANTIATE_TEST_SUITE_P(Table, StatusLine, ::testing::ValuesIn(STATUS_CASES), caseId);

// Only loopback addresses are served.
TEST(Server, RefusesAnAddressOffLoopback)
{
    std::string dir = freshTestDir("server-bind");
    ChildProcess server({SERVER_PROGRAM, "--bind", "10.1.2.3"}, dir + "/out", dir + "/err");
    EXPECT_EQ(server.wait(EXIT_SECONDS), 1);
    EXPECT_NE(readFile(dir + "/err").find("loopback"), std::string::npos);
}

// The keys of a run in lock step: a fixed pattern that turns, thrusts, fires and jumps.
int scriptedKeys(int i)
{
    int keys = (i / 40) % 3 == 0 ? 0x10 : ((i / 40) % 3 == 1 ? 0x08 : 0x04);
    if (i % 2 == 0)
        keys |= 0x02;
    if (i % 500 == 499)
        keys |= 0x01;
    return keys;
}

// Plays a lock-step run of n frames with the scripted keys and returns the recording's
// path; the frames received are kept in frames.
std::string recordRun(const std::string &name, const std::string &seed, int n,
                      std::vector<std::vector<unsigned char>> *frames)
{
    std::string path = freshTestDir("server-rec-" + name) + "/run.rec";
    RunningServer server = startServer(name, {"--lockstep", "--seed", seed, "--frames", std::to_string(n),
                                                    "--record", path});
    if (!server.process) {
        ADD_FAILURE() << readFile(server.errPath);
        return path;
    }
    UdpClient client(server.port);
    std::vector<unsigned char> frame;
    for (int i = 0; i < n; ++i) {
        client.request(scriptedKeys(i));
        if (client.receive(frame, ANSWER_MS) != FRAME_SIZE) {
            ADD_FAILURE() << "no answer to request " << i;
            break;
        }
        if (frames != nullptr)
            frames->push_back(frame);
    }
    EXPECT_EQ(server.process->wait(EXIT_SECONDS), 0);
    return path;
}

// The recording holds every frame exactly as sent, with the key byte that drove it.
TEST(Recording, HoldsEveryFrameAsSent)
{
    const int n = 600;
    std::vector<std::vector<unsigned char>> sent;
    std::string path = recordRun("sent", "12", n, &sent);
    RecordedRun run;
    std::string error;
    ASSERT_TRUE(readRecording(path, run, error)) << error;
    EXPECT_EQ(run.seed, 12u);
    EXPECT_EQ(readFile(path).size(), static_cast<std::size_t>(RECORD_HEADER_SIZE + n * RECORD_SIZE));
    const std::vector<RunFrame> &records = run.frames;
    ASSERT_EQ(records.size(), static_cast<std::size_t>(n));
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(records[i].keys, 0x40 | scriptedKeys(i));
        EXPECT_EQ(records[i].index, static_cast<std::uint32_t>(i));
        EXPECT_EQ(records[i].game, 1);
        EXPECT_EQ(std::memcmp(records[i].packet.data(), sent[i].data(), FRAME_SIZE), 0) << "frame " << i;
    }
    EXPECT_TRUE(records[0].events & EVENT_NEW_GAME);
    EXPECT_EQ(records[0].ships, 3);
    EXPECT_EQ(records[n - 1].wave, 1);
}

// Two lock-step runs with the same seed and keys record the same bytes; another seed
// plays another game.
TEST(Recording, SameSeedAndKeysGiveTheSameRun)
{
    const int n = 3000;
    std::string a = recordRun("a", "77", n, nullptr);
    std::string b = recordRun("b", "77", n, nullptr);
    std::string c = recordRun("c", "78", n, nullptr);
    std::string textA = readFile(a);
    ASSERT_EQ(textA.size(), static_cast<std::size_t>(RECORD_HEADER_SIZE + n * RECORD_SIZE));
    EXPECT_TRUE(textA == readFile(b));
    std::string textC = readFile(c);
    ASSERT_EQ(textC.size(), textA.size());
    EXPECT_NE(textA.substr(RECORD_HEADER_SIZE), textC.substr(RECORD_HEADER_SIZE));
}

} // namespace
