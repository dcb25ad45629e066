// arena_program_test.cpp -- programs as the arena's players, over real UDP on loopback:
// the real player as a program plays as the built-in one, on workers and on MPI ranks;
// a program that fails ends its own run and says so; the Python example beats spin.
#include "support/process.h"
#include "support/programs.h"
#include "wire/wire.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int code;
    std::string out, err;
    nlohmann::json json;
};

// Runs the arena (behind the launcher, if any) to its end, with --json and --logs in dir.
Outcome runArena(const std::string &dir, const std::string &name, const std::vector<std::string> &args,
                 std::vector<std::string> launcher = {})
{
    std::vector<std::string> argv = launcher;
    argv.push_back(ARENA_PROGRAM);
    argv.insert(argv.end(), args.begin(), args.end());
    argv.insert(argv.end(), {"-q", "--json", dir + "/" + name + ".json", "--logs", dir + "/logs"});
    ChildProcess arena(argv, dir + "/" + name + ".out", dir + "/" + name + ".err");
    Outcome o{arena.wait(900), readFile(dir + "/" + name + ".out"), readFile(dir + "/" + name + ".err"), {}};
    o.json = nlohmann::json::parse(readFile(dir + "/" + name + ".json"), nullptr, false);
    return o;
}

// The table's rows of one player, each without its first column (the name).
std::vector<std::string> rowsOf(const std::string &table, const std::string &player)
{
    std::vector<std::string> rows;
    std::istringstream in(table);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, player.size() + 1, player + " ") == 0 && line.find_first_of("0123456789") != std::string::npos)
            rows.push_back(line.substr(line.find_first_not_of(' ', player.size())));
    return rows;
}

// The runs of one player in the JSON, without the name.
std::vector<nlohmann::json> runsOf(const nlohmann::json &json, const std::string &player)
{
    std::vector<nlohmann::json> runs;
    if (json.is_object() && json.contains("runs"))
        for (nlohmann::json run : json["runs"])
            if (run["player"] == player) {
                run.erase("player");
                runs.push_back(run);
            }
    return runs;
}

// Processes whose command line holds the text (other than this one's).
int processesWith(const std::string &text)
{
    int found = 0;
    DIR *proc = opendir("/proc");
    while (dirent *entry = proc ? readdir(proc) : nullptr) {
        std::string cmdline = readFile(std::string("/proc/") + entry->d_name + "/cmdline");
        for (char &c : cmdline)
            if (c == '\0')
                c = ' ';
        if (cmdline.find(text) != std::string::npos && cmdline.find("arena_program_tests") == std::string::npos)
            ++found;
    }
    if (proc)
        closedir(proc);
    return found;
}

std::vector<std::string> mpirun(int ranks)
{
    return {ARENA_MPIEXEC, "--allow-run-as-root", "--oversubscribe", "--mca", "btl", "self,vader",
            "--mca", "oob_tcp_if_include", "lo", "-np", std::to_string(ranks)};
}

const std::string REAL_AS_PROGRAM = std::string("seed=") + PLAYER_PROGRAM + " {host}";

// The built-in real player and the real program over UDP, each run in a lock-step game on
// its own loopback address, give the same rows: on two workers, and on MPI ranks.
TEST(ArenaProgram, TheRealPlayerOverUdpPlaysAsTheBuiltInOne)
{
    const std::string dir = freshTestDir("arena-program-real");
    struct Case {
        const char *name;
        std::vector<std::string> launcher, extra;
    };
    std::vector<Case> cases = {{"workers", {}, {"--jobs", "2"}}};
    if (std::string(ARENA_MPIEXEC).empty())
        std::printf("this build has no MPI: the programs' runs on MPI ranks are not tested\n");
    else
        cases.push_back({"mpi", mpirun(2), {}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--seeds", "4", "--frames", "6000", "-p", "real", "--program", REAL_AS_PROGRAM};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Outcome o = runArena(dir, c.name, args, c.launcher);
        ASSERT_EQ(o.code, 0) << o.err;
        std::vector<std::string> builtIn = rowsOf(o.out, "real"), program = rowsOf(o.out, "seed");
        EXPECT_EQ(builtIn.size(), 4u + 1) << o.out;   // four runs and the summary
        EXPECT_EQ(program, builtIn) << o.out;
        EXPECT_EQ(runsOf(o.json, "seed"), runsOf(o.json, "real"));
        EXPECT_EQ(o.json["programs"]["seed"], std::string(PLAYER_PROGRAM) + " {host}");
        EXPECT_EQ(o.out.find("failed"), std::string::npos) << o.out;
    }
}

// A program that exits early, never asks or falls silent ends its own run with a message
// that names it, the seed and the frame, and the log its output went to; the table and
// the exit code say so, the other runs stand as they would alone, and nothing of the
// program is left running.
TEST(ArenaProgram, AProgramThatFailsEndsOnlyItsOwnRun)
{
    if (std::string(PYTHON3_PROGRAM).empty())
        GTEST_SKIP() << "no python3: the programs that play a while are written in it";
    const std::string dir = freshTestDir("arena-program-fails");
    // The folder's whole path: a test run of another checkout has a folder of this name too.
    const std::string marker = "marker:" + dir;
    // A player of 50 frames: then it does `after`.
    auto fifty = [&](const std::string &after) {
        return std::string(PYTHON3_PROGRAM) + " -c \"import socket,sys,time,os\n" +
               "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n" +
               "for i in range(50):\n s.sendto(b'" + REQUEST_WORD + "@\\\\0',(sys.argv[1]," + std::to_string(LINK_PORT) +
               ")); s.recvfrom(2048)\n" + after +
               "\" {host} " + marker;
    };
    struct Case {
        const char *name;
        std::string command;
        std::string says;      // the message after "player NAME, seed S: "
        std::string logHolds;  // in the log file the message names
    };
    const std::vector<Case> cases = {
        {"quits", "sh -c 'echo going now >&2; exit 3' {host} " + marker, "exited with code 3 at frame 1 of 3000",
         "going now"},
        {"mute", "sh -c 'sleep 600' {host} " + marker, "never sent a request at frame 1 of 3000", ""},
        {"stops", fifty("time.sleep(600)"), "fell silent at frame 51 of 3000", ""},
        {"leaves", fifty("print('done', file=sys.stderr)"), "exited with code 0 at frame 51 of 3000", "done"},
        {"killed", "exec " + fifty("os.kill(os.getpid(), 9)"), "was killed by signal 9 at frame 51 of 3000", ""},
        {"nothere", "/nonexistent/player {host}", "exited with code 127 at frame 1 of 3000", "not found"},
    };
    std::vector<std::string> args = {"--seeds", "2", "--frames", "3000", "--jobs", "6", "--silence", "15", "-p", "spin"};
    for (const Case &c : cases)
        args.insert(args.end(), {"--program", std::string(c.name) + "=" + c.command});
    Outcome o = runArena(dir, "fails", args);
    Outcome alone = runArena(dir, "alone", {"--seeds", "2", "--frames", "3000", "-p", "spin"});

    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_NE(o.out.find("12 of 14 runs failed:"), std::string::npos) << o.out;
    EXPECT_EQ(rowsOf(o.out, "spin").front(), rowsOf(alone.out, "spin").front());
    EXPECT_EQ(runsOf(o.json, "spin"), runsOf(alone.json, "spin"));
    for (const Case &c : cases)
        for (int seed : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            std::string log = dir + "/logs/" + c.name + "-seed" + std::to_string(seed) + ".log";
            std::string message = "player " + std::string(c.name) + ", seed " + std::to_string(seed) + ": " + c.says +
                                  " (its output: " + log + ")";
            EXPECT_NE(o.err.find("asteroids-arena: " + message + "\n"), std::string::npos) << o.err;
            EXPECT_NE(o.out.find("  " + message + "\n"), std::string::npos) << o.out;
            bool inJson = false;
            for (const nlohmann::json &run : o.json["runs"])
                inJson = inJson || (run["player"] == c.name && run["seed"] == seed && run.value("failure", "") == message);
            EXPECT_TRUE(inJson);
            EXPECT_NE(readFile(log).find(c.logHolds), std::string::npos) << readFile(log);
        }
    EXPECT_EQ(processesWith(marker), 0) << "a program was left running";
}

// Command lines with a program it cannot use are refused with a message, before any run.
TEST(ArenaProgram, AProgramItCannotUseIsRefused)
{
    const std::string dir = freshTestDir("arena-program-refused");
    struct Case {
        std::vector<std::string> args;
        const char *says;
    };
    const std::vector<Case> cases = {
        {{"--program", "mine"}, "give NAME=COMMAND"},
        {{"--program", "mine="}, "give NAME=COMMAND"},
        {{"--program", "=./player {host}"}, "give NAME=COMMAND"},
        {{"--program", "my player=./player {host}"}, "a NAME is up to 32 letters"},
        {{"--program", "../up=./player {host}"}, "a NAME is up to 32 letters"},
        {{"--program", "spin=./player {host}"}, "spin is a built-in player"},
        {{"--program", "mine=./player 127.0.0.1"}, "must take the address to play on as {host}"},
        {{"--program", "mine=./a {host}", "--program", "mine=./b {host}"}, "player mine is named twice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        Outcome o = runArena(dir, "refused", c.args);
        EXPECT_EQ(o.code, 2);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("player "), std::string::npos) << o.out;
    }
}

// The Python example, as the README starts it, scores more than spin on every seed.
TEST(ArenaProgram, ThePythonExampleScoresMoreThanSpin)
{
    if (std::string(PYTHON3_PROGRAM).empty())
        GTEST_SKIP() << "no python3: the example is not tested";
    const std::string dir = freshTestDir("arena-program-python");
    Outcome o = runArena(dir, "python", {"--seeds", "3", "--frames", "6000", "--jobs", "2", "-p", "spin", "--program",
                                         std::string("py=") + PYTHON3_PROGRAM + " " + PYTHON_EXAMPLE_PLAYER + " {host} {port}"});
    ASSERT_EQ(o.code, 0) << o.err;
    std::vector<nlohmann::json> spin = runsOf(o.json, "spin"), python = runsOf(o.json, "py");
    ASSERT_EQ(python.size(), 3u) << o.out;
    ASSERT_EQ(spin.size(), 3u) << o.out;
    for (std::size_t i = 0; i < spin.size(); ++i) {
        EXPECT_EQ(python[i]["seed"], spin[i]["seed"]);
        EXPECT_GT(python[i]["score"].get<long long>(), spin[i]["score"].get<long long>()) << o.out;
    }
}

} // namespace
