// arena_scale_test.cpp -- the arena on many processes: the same table from one process,
// from worker processes and from MPI ranks, and a run that ends when a worker dies
#include "support/process.h"
#include "support/programs.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Open MPI as root on these machines, on loopback and shared memory only.
std::vector<std::string> mpirun(int ranks)
{
    return {ARENA_MPIEXEC, "--allow-run-as-root", "--oversubscribe", "--mca", "btl", "self,vader",
            "--mca", "oob_tcp_if_include", "lo", "-np", std::to_string(ranks)};
}

bool haveMpi() { return std::string(ARENA_MPIEXEC).size() > 0; }

constexpr const char *NO_MPI = "this build has no MPI (Debian's libopenmpi-dev and openmpi-bin; not in the "
                               "sanitizer build): the arena under mpirun is not tested";

struct Outcome {
    int code;
    std::string out, err, json;
};

// Runs the arena (behind the launcher, if any) to its end.
Outcome runArena(const std::string &dir, const std::string &name, std::vector<std::string> launcher,
                 const std::vector<std::string> &args)
{
    std::vector<std::string> argv = launcher;
    argv.push_back(ARENA_PROGRAM);
    argv.insert(argv.end(), args.begin(), args.end());
    std::string json = dir + "/" + name + ".json";
    argv.push_back("--json");
    argv.push_back(json);
    ChildProcess arena(argv, dir + "/" + name + ".out", dir + "/" + name + ".err");
    Outcome o{arena.wait(600), "", "", ""};
    o.out = readFile(dir + "/" + name + ".out");
    o.err = readFile(dir + "/" + name + ".err");
    o.json = readFile(json);
    return o;
}

// The children of a process, from /proc/N/stat's parent field.
std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    DIR *proc = opendir("/proc");
    while (dirent *entry = proc ? readdir(proc) : nullptr) {
        std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
        std::size_t close = stat.rfind(')');
        int ppid = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
            ppid == parent)
            children.push_back(std::stoi(entry->d_name));
    }
    if (proc)
        closedir(proc);
    return children;
}

// Waits (a minute at most) until the test holds; the machine may pause any process a while.
template <typename Test> bool eventually(Test test)
{
    for (int i = 0; i < 1200; ++i) {
        if (test())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

const std::vector<std::string> TABLE_ARGS = {"--seeds", "3-7", "--frames", "2500", "-p", "real", "-p", "random", "-q"};

std::vector<std::string> withJobs(const char *jobs)
{
    std::vector<std::string> a = TABLE_ARGS;
    a.insert(a.end(), {"--jobs", jobs});
    return a;
}

// The same seeds, players and frames give the same table and JSON, byte for byte, from
// one process and from three worker processes; the timing goes to standard error.
TEST(ArenaScale, TheTableIsTheSameFromOneProcessOrThreeWorkers)
{
    const std::string dir = freshTestDir("arena-scale-jobs");
    Outcome one = runArena(dir, "jobs1", {}, withJobs("1"));
    ASSERT_EQ(one.code, 0) << one.err;
    EXPECT_NE(one.out.find("real         7"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("random       3"), std::string::npos) << one.out;
    EXPECT_NE(one.err.find("25000 frames in"), std::string::npos) << one.err;
    EXPECT_NE(one.json.find("\"seed\": 7"), std::string::npos);

    Outcome three = runArena(dir, "jobs3", {}, withJobs("3"));
    ASSERT_EQ(three.code, 0) << three.err;
    EXPECT_EQ(three.out, one.out);
    EXPECT_EQ(three.json, one.json);
}

// Where standard error is a log rather than a terminal, progress comes as a line at each
// tenth of the frames played (the workers report every 1,024 frames).
TEST(ArenaScale, ProgressInALogIsALineAtEachTenth)
{
    const std::string dir = freshTestDir("arena-scale-progress");
    Outcome o = runArena(dir, "progress", {}, {"--seeds", "1", "--frames", "4096", "-p", "spin", "--jobs", "1"});
    ASSERT_EQ(o.code, 0) << o.err;
    for (const char *line : {"asteroids-arena:  25%  1024 of 4096 frames", "asteroids-arena:  50%  2048 of 4096 frames",
                             "asteroids-arena:  75%  3072 of 4096 frames"})
        EXPECT_NE(o.err.find(line), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\r'), std::string::npos) << "a bar drawn in place into a log";
}

// The same from three MPI ranks: rank 0 writes what one process writes.
TEST(ArenaScale, TheTableIsTheSameFromThreeRanks)
{
    if (!haveMpi())
        GTEST_SKIP() << NO_MPI;
    const std::string dir = freshTestDir("arena-scale-ranks");
    Outcome one = runArena(dir, "jobs1", {}, withJobs("1"));
    ASSERT_EQ(one.code, 0) << one.err;
    Outcome ranks = runArena(dir, "mpi3", mpirun(3), TABLE_ARGS);
    ASSERT_EQ(ranks.code, 0) << ranks.err;
    EXPECT_EQ(ranks.out, one.out);
    EXPECT_EQ(ranks.json, one.json);
    for (const char *line : {"rank 0/3", "rank 1/3", "rank 2/3"})
        EXPECT_NE(ranks.err.find(line), std::string::npos) << ranks.err;
}

// A worker killed while it plays: the arena ends with a failure that names the seed
// that worker had, and writes no table.
TEST(ArenaScale, AKilledWorkerFailsTheRunNamingItsSeed)
{
    const std::string dir = freshTestDir("arena-scale-killed");
    ChildProcess arena({ARENA_PROGRAM, "--seeds", "5-6", "--frames", "100000000", "--jobs", "2", "-q", "--json",
                        dir + "/never.json"},
                       dir + "/arena.out", dir + "/arena.err");
    std::vector<pid_t> workers;
    ASSERT_TRUE(eventually([&] { return (workers = childrenOf(arena.pid())).size() == 2; }))
        << "the arena did not start two workers";
    ASSERT_EQ(kill(workers[0], SIGKILL), 0);
    int code = arena.wait(120);
    std::string err = readFile(dir + "/arena.err");
    EXPECT_EQ(code, 1) << err;
    EXPECT_TRUE(std::regex_search(err, std::regex("worker " + std::to_string(workers[0]) +
                                                  " ended (while|before) playing seed [56] \\(player real\\).*"
                                                  "killed by signal 9")))
        << err;
    EXPECT_EQ(readFile(dir + "/arena.out"), "");
    EXPECT_EQ(readFile(dir + "/never.json"), "");
    EXPECT_TRUE(eventually([&] { return kill(workers[1], 0) != 0; })) << "the other worker was left playing";
}

// Under MPI a rank killed while it plays ends the whole job; every rank's log names the
// seed it was playing.
TEST(ArenaScale, AKilledRankEndsTheJobAndEachLogNamesItsSeed)
{
    if (!haveMpi())
        GTEST_SKIP() << NO_MPI;
    const std::string dir = freshTestDir("arena-scale-rank");
    std::vector<std::string> argv = mpirun(3);
    argv.insert(argv.end(), {ARENA_PROGRAM, "--seeds", "5-7", "--frames", "100000000", "-q"});
    ChildProcess job(argv, dir + "/job.out", dir + "/job.err");
    const std::regex started("rank (\\d)/3 \\(pid (\\d+)\\): playing seed (\\d+) \\(player real\\)");
    std::vector<int> pids(3, 0), seeds(3, 0);
    ASSERT_TRUE(eventually([&] {
        std::string log = readFile(dir + "/job.err");
        for (std::sregex_iterator m(log.begin(), log.end(), started), end; m != end; ++m) {
            pids[std::stoi((*m)[1])] = std::stoi((*m)[2]);
            seeds[std::stoi((*m)[1])] = std::stoi((*m)[3]);
        }
        return pids[0] && pids[1] && pids[2];
    })) << "not every rank began: "
        << readFile(dir + "/job.err");
    EXPECT_EQ(seeds, (std::vector<int>{5, 6, 7}));
    ASSERT_EQ(kill(pids[1], SIGKILL), 0);
    int code = job.wait(120);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "the job went on without its rank";
    EXPECT_EQ(readFile(dir + "/job.out").find("player "), std::string::npos) << "a table was written";
    for (int rank : {0, 2})
        EXPECT_TRUE(eventually([&] { return kill(pids[rank], 0) != 0; })) << "rank " << rank << " was left playing";
}

} // namespace
