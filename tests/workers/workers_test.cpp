// workers_test.cpp -- worker processes: blocks through their pipes, the end of a pipe,
// how a worker ended, which of several has something to say
#include "workers/workers.h"

#include "support/case_id.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using workers::Worker, workers::workerKill, workers::workerOwnPid, workers::workerRead,
      workers::workerStart, workers::workerWait, workers::workerWaitReadable, workers::workerWrite;

namespace {

// Doubles every int that comes, until its pipe ends; then leaves with code 0.
int doubler(int in, int out)
{
    int n = 0;
    while (workerRead(in, &n, sizeof n) == 1) {
        n *= 2;
        if (!workerWrite(out, &n, sizeof n))
            return 5;
    }
    return 0;
}

TEST(Workers, BlocksGoThereAndBack)
{
    Worker w{};
    std::string error;
    ASSERT_TRUE(workerStart(&w, {}, doubler, &error)) << error;
    EXPECT_NE(w.pid, workerOwnPid());
    for (int n : {1, -7, 1 << 20}) {
        ASSERT_TRUE(workerWrite(w.toWorker, &n, sizeof n));
        int back = 0;
        ASSERT_EQ(workerRead(w.fromWorker, &back, sizeof back), 1);
        EXPECT_EQ(back, 2 * n);
    }
    std::string how;
    EXPECT_EQ(workerWait(w, &how), 0) << how;   // its pipe ends: it leaves
}

// How a worker ended, as the parent is told.
struct EndCase {
    const char *id;
    int (*body)(int in, int out);
    bool kill;          // the parent ends it with workerKill
    bool clean;         // workerWait returns 0
    const char *how;    // in *how when not clean
};

const EndCase END_CASES[] = {
    {"returns_zero", [](int, int) { return 0; }, false, true, ""},
    {"returns_three", [](int, int) { return 3; }, false, false, "exited with code 3"},
    {"killed", [](int in, int) { char c; return static_cast<int>(read(in, &c, 1)); }, true, false,
     "killed by signal 9"},
    {"aborts", [](int, int) { std::signal(SIGABRT, SIG_DFL); raise(SIGABRT); return 0; }, false, false,
     "killed by signal 6"},
};

class WorkerEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(WorkerEnd, IsToldAsItHappened)
{
    const EndCase &c = GetParam();
    Worker w{};
    std::string error;
    ASSERT_TRUE(workerStart(&w, {}, c.body, &error)) << error;
    if (c.kill)
        workerKill(w);
    std::string how;
    int code = workerWait(w, &how);
    EXPECT_EQ(code == 0, c.clean) << how;
    if (!c.clean) {
        EXPECT_EQ(how, c.how);
    }
    workerKill(w);   // harmless once it has ended
}

INSTANTIATE_TEST_SUITE_P(Table, WorkerEnd, ::testing::ValuesIn(END_CASES), caseId);

// A block cut off by the worker's end reads as the end of the pipe, not as a block.
TEST(Workers, HalfABlockIsTheEnd)
{
    Worker w{};
    std::string error;
    ASSERT_TRUE(workerStart(&w, {}, [](int, int out) { return workerWrite(out, "ab", 2) ? 0 : 1; }, &error))
        << error;
    char block[4];
    EXPECT_EQ(workerRead(w.fromWorker, block, sizeof block), 0);
    std::string how;
    EXPECT_EQ(workerWait(w, &how), 0) << how;
}

// Of two workers, the one that writes is the one found readable; a write to a worker
// that has ended fails instead of ending this process.
TEST(Workers, TheOneThatSpeaksIsFound)
{
    Worker quiet{}, speaker{};
    std::string error;
    ASSERT_TRUE(workerStart(&quiet, {}, [](int in, int) { char c; return static_cast<int>(read(in, &c, 1)); }, &error))
        << error;
    ASSERT_TRUE(workerStart(&speaker, {quiet.toWorker, quiet.fromWorker}, doubler, &error)) << error;
    int n = 21;
    ASSERT_TRUE(workerWrite(speaker.toWorker, &n, sizeof n));
    EXPECT_EQ(workerWaitReadable({quiet.fromWorker, speaker.fromWorker}), 1);
    ASSERT_EQ(workerRead(speaker.fromWorker, &n, sizeof n), 1);
    EXPECT_EQ(n, 42);

    workerKill(quiet);
    EXPECT_EQ(workerWaitReadable({quiet.fromWorker}), 0);   // its end shows as the end of its pipe
    std::vector<char> big(1 << 20, 'x');                     // more than a pipe holds
    EXPECT_FALSE(workerWrite(quiet.toWorker, big.data(), big.size()));
    std::string how;
    workerWait(quiet, &how);
    EXPECT_EQ(workerWait(speaker, &how), 0) << how;
}

} // namespace
