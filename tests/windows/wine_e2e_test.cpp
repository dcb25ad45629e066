// wine_e2e_test.cpp -- the Windows players (x86_64 and i686 builds) under Wine, over real loopback UDP, against Linux sources
//
// The players are the fast-clock builds of the mingw-w64 cross builds, named by the
// environment variables ASTEROIDS_WINDOWS_PLAYER (x86_64, run by Wine's 64-bit loader
// WINE64, default /usr/lib/wine/wine64) and ASTEROIDS_WINDOWS_PLAYER32 (i686, run by the
// 32-bit loader WINE32, default /usr/lib/wine/wine, in the same prefix).  Without
// WINEPREFIX a throw-away prefix is made for the run.  The Linux players (PLAYER_FASTCLOCK
// and its real-clock twin) play the same frames for the comparison of keys and trace.
#include "display/recording.h"
#include "support/frame_source.h"
#include "support/loopback.h"
#include "support/player_process.h"
#include "support/process.h"
#include "support/case_id.h"
#include "support/programs.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using display::RECORD_HEADER_SIZE, display::RECORD_SIZE;

namespace {

std::string envOr(const char *name, const std::string &fallback)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

std::string wineLoader() { return envOr("WINE64", "/usr/lib/wine/wine64"); }
std::string windowsPlayer() { return envOr("ASTEROIDS_WINDOWS_PLAYER", ""); }

// One Windows build of the player and the Wine loader that runs it.
struct WindowsBuild {
    const char *id;
    const char *playerVariable;  // names its fast-clock player
    const char *loaderVariable;
    const char *defaultLoader;
};

const WindowsBuild X86_64 = {"x86_64", "ASTEROIDS_WINDOWS_PLAYER", "WINE64", "/usr/lib/wine/wine64"};
const WindowsBuild I686 = {"i686", "ASTEROIDS_WINDOWS_PLAYER32", "WINE32", "/usr/lib/wine/wine"};

std::string playerOf(const WindowsBuild &build) { return envOr(build.playerVariable, ""); }
std::string loaderOf(const WindowsBuild &build) { return envOr(build.loaderVariable, build.defaultLoader); }

// The real-clock player of the same build as `fastClockPlayer` (its name without "-fastclock").
std::string realClockPlayer(std::string fastClockPlayer)
{
    std::size_t at = fastClockPlayer.rfind("-fastclock");
    return at == std::string::npos ? fastClockPlayer : fastClockPlayer.erase(at, std::string("-fastclock").size());
}

// fp_probe.exe of the same cross build: the player is <build>/tools/player/NAME.exe.
std::string windowsProbe()
{
    std::filesystem::path build = std::filesystem::path(windowsPlayer()).parent_path().parent_path().parent_path();
    return (build / "tests" / "windows" / "fp_probe.exe").string();
}

std::string wineServer() { return (std::filesystem::path(wineLoader()).parent_path() / "wineserver64").string(); }

// Runs one Wine helper command to its end; its output goes to a directory of its own.
int runWineTool(const std::vector<std::string> &argv, const std::string &name, std::string *errors)
{
    std::string dir = freshTestDir(name);
    ChildProcess tool(argv, dir + "/out", dir + "/err");
    int code = tool.wait(180);
    *errors = readFile(dir + "/err");
    return code;
}

// Wine quiet, a prefix made ready before the first player runs (so that Wine's messages
// about setting it up never mix with the player's console output), and one Wine server
// kept for all the runs: started afresh for each, Wine would boot its services each time.
// The server stays ten seconds after its last program, so a crashed test leaves nothing.
// A prefix given in WINEPREFIX may serve other test programs at the same time (ctest -j):
// its server may be running already (then starting another one fails, harmlessly), and it
// is left to end by itself; a prefix of this program's own is removed with its server.
class WineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (windowsPlayer().empty())
            GTEST_SKIP() << "no Windows player: ASTEROIDS_WINDOWS_PLAYER names the cross build's "
                            "asteroids-player-fastclock.exe (./run test and ./run soak set it)";
        ASSERT_TRUE(std::filesystem::exists(windowsPlayer())) << windowsPlayer();
        ASSERT_EQ(access(wineLoader().c_str(), X_OK), 0) << "no Wine loader at " << wineLoader();
        setenv("WINEDEBUG", "-all", 1);
        if (envOr("WINEPREFIX", "").empty()) {
            prefix_ = freshTestDir("wineprefix");
            setenv("WINEPREFIX", prefix_.c_str(), 1);
        }
        std::string errors;
        int started = runWineTool({wineServer(), "-p10"}, "wineserver", &errors);
        if (!prefix_.empty()) {
            ASSERT_EQ(started, 0) << errors;
        }
        ASSERT_EQ(runWineTool({wineLoader(), "wineboot", "--init"}, "wineboot", &errors), 0) << errors;
    }

    void TearDown() override
    {
        if (prefix_.empty())
            return;
        std::string errors;
        runWineTool({wineServer(), "-k"}, "wineserver-stop", &errors);
        std::filesystem::remove_all(prefix_);
    }

private:
    std::string prefix_;
};

const auto *const wineEnvironment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

PlayerRun runWindowsPlayer(const std::string &name, const std::string &address, const std::string &flags,
                           const std::string &stdinPath = "/dev/null")
{
    return runPlayerProgram({wineLoader(), windowsPlayer()}, name, address, flags, stdinPath);
}

// What the Windows text stream wrote, as it was handed to it: every CR LF back to LF.
// The dump's own "\r\n", written as CR CR LF, comes back as CR LF.
std::string fromTextStream(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

int countOf(const std::string &text, const std::string &piece)
{
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++n;
    return n;
}

// Frame n of a scene in motion: three large asteroids drifting on straight lines, and
// the ship in the middle, drawn by two long vectors of brightness 12, its facing vector
// turning by one step of sixteen every four frames.
std::vector<std::uint8_t> sceneFrame(int n)
{
    std::vector<std::uint16_t> words;
    auto labs = [&words](int x, int y) {
        words.push_back(static_cast<std::uint16_t>(0xA000 | (y & 0x3FF)));
        words.push_back(static_cast<std::uint16_t>(0x0000 | (x & 0x3FF)));
    };
    auto vctr6 = [&words](int dx, int dy) {  // at skal 0 a magnitude of 8 moves the beam 1 unit
        words.push_back(static_cast<std::uint16_t>(0x6000 | (dy < 0 ? 0x400 : 0) | (std::abs(dy) & 0x3FF)));
        words.push_back(static_cast<std::uint16_t>(0xC000 | (dx < 0 ? 0x400 : 0) | (std::abs(dx) & 0x3FF)));
    };
    const int drift[3][4] = {{100, 200, 3, 1}, {800, 700, -2, 2}, {300, 900, 1, -3}};
    for (const auto &a : drift) {
        labs((a[0] + a[2] * n + 1024 * 8) % 1024, (a[1] + a[3] * n + 1024 * 8) % 1024);
        words.push_back(0xC8F3);
    }
    static const int facing[16][2] = {{112, 0},  {104, 43},  {79, 79},  {43, 104},  {0, 112},  {-43, 104},
                                      {-79, 79}, {-104, 43}, {-112, 0}, {-104, -43}, {-79, -79}, {-43, -104},
                                      {0, -112}, {43, -104}, {79, -79}, {104, -43}};
    const int *f = facing[(n / 4) % 16];
    labs(512, 512);
    vctr6(f[0] == 0 ? 8 : f[0], f[1] == 0 ? 8 : f[1]);
    vctr6(-16, 24);
    Frame frame = makeFrame(static_cast<std::uint8_t>(n + 1), words);
    return std::vector<std::uint8_t>(frame.begin(), frame.end());
}

TEST(WindowsPlayerUnderWine, PlaysAWholeRunWithTheRealSocketLayer)
{
    FrameSource source([](int n, const std::vector<std::uint8_t> &) { return sceneFrame(n); });
    PlayerRun run = runWindowsPlayer("whole-run", source.address(), "8");

    // The console is a Windows text stream: every line end reaches it as CR LF.
    expectWholeRun(run, "\r\n", "[0-9]+");

    // Windows Sockets grants 2.2, the first version asked for; argv[0] is the Windows path.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(run.trace, m,
                                  std::regex("^SYSMSG WSAStartup rc=0\r\nSYSMSG ([A-Z]:\\\\[^\r\n]*"
                                             "asteroids-player-fastclock\\.exe): System has Socket Version 2\\.2\r\n")))
        << run.trace.substr(0, 300);
    EXPECT_NE(run.console.find("\r\n" + m[1].str() + ": Trace-Datei '"), std::string::npos) << run.console;

    EXPECT_EQ(countOf(run.trace, "\nShotTab["), 87);
    EXPECT_TRUE(std::regex_search(run.trace, std::regex("\r\n\\*ShotAnz=[0-9]+\\* t=[0-9]+,[0-9]+ sent T = THRUST LEFT \r\n$")))
        << run.trace.substr(run.trace.size() > 200 ? run.trace.size() - 200 : 0);

    auto requests = source.finish();
    ASSERT_GE(requests.size(), 10u);
    EXPECT_EQ(requests.front(), IDLE_REQUEST);
    EXPECT_EQ(requests.back(), LAST_REQUEST);
    EXPECT_EQ(countOf(run.trace, " sent "), static_cast<int>(requests.size()));
}

TEST(WindowsPlayerUnderWine, DatagramOfTheWrongLengthEndsTheRunWithWsaemsgsize)
{
    FrameSource source([](int, const std::vector<std::uint8_t> &) {
        return std::vector<std::uint8_t>(1027, 0);
    });
    PlayerRun run = runWindowsPlayer("long-datagram", source.address(), "0");
    expectEndedByWrongLength(run, "\r\n");
}

// The key wait at the end must not hang when standard input is no console.
struct StdinCase {
    const char *id;
    const char *kind;  // "devnull", "file" (one key in it), "emptyfile", "openpipe" (a writer that never writes)
};

class KeyWaitWithoutConsole : public ::testing::TestWithParam<StdinCase> {};

TEST_P(KeyWaitWithoutConsole, EndsTheRunWithoutWaiting)
{
    const StdinCase &c = GetParam();
    std::string dir = freshTestDir(std::string("stdin-") + c.id);
    std::string input = "/dev/null";
    int writer = -1;
    if (std::string(c.kind) == "file" || std::string(c.kind) == "emptyfile") {
        input = dir + "/keys";
        FILE *f = std::fopen(input.c_str(), "w");
        ASSERT_NE(f, nullptr);
        if (std::string(c.kind) == "file")
            std::fputs("x\n", f);
        std::fclose(f);
    } else if (std::string(c.kind) == "openpipe") {
        input = dir + "/fifo";
        ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
        writer = open(input.c_str(), O_RDWR);  // keeps the pipe open and empty for the whole run
        ASSERT_GE(writer, 0);
    }
    PlayerRun run = runWindowsPlayer(std::string("keywait-") + c.id, freeLoopbackAddress(), "0", input);
    if (writer >= 0)
        close(writer);
    EXPECT_EQ(run.exitCode, 0) << run.console;
    EXPECT_TRUE(run.console.ends_with("\r\npress any key...\r\n")) << run.console;
}

INSTANTIATE_TEST_SUITE_P(Stdin, KeyWaitWithoutConsole,
                         ::testing::Values(StdinCase{"devnull", "devnull"}, StdinCase{"file", "file"},
                                           StdinCase{"emptyfile", "emptyfile"}, StdinCase{"openpipe", "openpipe"}),
                         caseId);

// The arc tangents, square roots and printed numbers behind the keys and the trace: what
// the player makes of them must not depend on the C library.
TEST(WindowsPlayerUnderWine, FloatingPointResultsMatchTheLinuxBuild)
{
    std::string dir = freshTestDir("fp-probe");
    ChildProcess linux({FP_PROBE}, dir + "/linux", dir + "/linux-err");
    ChildProcess windows({wineLoader(), windowsProbe()}, dir + "/windows", dir + "/windows-err");
    ASSERT_EQ(linux.wait(120), 0) << readFile(dir + "/linux-err");
    ASSERT_EQ(windows.wait(120), 0) << readFile(dir + "/windows-err");
    std::string expected = readFile(dir + "/linux");
    EXPECT_EQ(countOf(expected, "\n"), 2 + 63);
    EXPECT_EQ(fromTextStream(readFile(dir + "/windows")), expected);
}

// The tests below run on each Windows build; one without its player is skipped.
class EachWindowsBuild : public ::testing::TestWithParam<WindowsBuild> {
protected:
    void SetUp() override
    {
        const WindowsBuild &build = GetParam();
        if (playerOf(build).empty())
            GTEST_SKIP() << "no " << build.id << " player: " << build.playerVariable
                         << " names its asteroids-player-fastclock.exe (./run test sets it where the machine runs it)";
        ASSERT_TRUE(std::filesystem::exists(playerOf(build))) << playerOf(build);
        ASSERT_EQ(access(loaderOf(build).c_str(), X_OK), 0) << "no Wine loader at " << loaderOf(build);
    }
};

INSTANTIATE_TEST_SUITE_P(Builds, EachWindowsBuild, ::testing::Values(X86_64, I686),
                         caseId);

struct ServerRun {
    std::string dir;
    std::string report;     // the server's report, JSON
    std::string recording;  // every frame sent and the keys that drove it
    std::string trace;      // the player's, with its shots (-T=16)
};

// A real-clock player (argv before the address) against asteroids-server in lock step on
// a loopback address of its own, seed 1979: the server stops by itself after `frames`
// frames however slow the machine, then the player, whose ten-minute run is far from over,
// is stopped.
ServerRun playServer(std::vector<std::string> argv, const std::string &name, int frames)
{
    ServerRun run{freshTestDir(name), "", "", ""};
    run.report = run.dir + "/report.json";
    run.recording = run.dir + "/run.rec";
    run.trace = run.dir + "/trace.txt";
    OwnAddressProcess server = startOnOwnAddress(
        [&](const std::string &address) {
            return std::vector<std::string>{SERVER_PROGRAM, "--lockstep", "--bind", address, "--port", "1979",
                                            "--seed", "1979", "--frames", std::to_string(frames),
                                            "--report", run.report, "--record", run.recording};
        },
        run.dir + "/out", run.dir + "/err");
    EXPECT_TRUE(server.process) << "the server did not start: " << server.failure;
    if (!server.process)
        return run;

    argv.insert(argv.end(), {server.address, "-F=" + run.trace, "-T=16"});
    ChildProcess player(argv, run.dir + "/player.out", run.dir + "/player.err");
    EXPECT_EQ(server.process->wait(300), 0) << readFile(run.dir + "/err");
    EXPECT_TRUE(player.running()) << "the player's ten-minute run ended early: "
                                  << readFile(run.dir + "/player.err");
    player.signal(SIGKILL);
    player.wait(30);
    return run;
}

// The first frame whose record differs between two recordings (header of 16 bytes, then
// records of 1042 bytes, the key byte first), or -1 when they are the same.
long firstDifferentFrame(const std::string &a, const std::string &b)
{
    constexpr std::size_t HEADER = RECORD_HEADER_SIZE, RECORD = RECORD_SIZE;
    for (std::size_t at = HEADER; at < std::max(a.size(), b.size()); at += RECORD)
        if (at >= a.size() || at >= b.size() || a.compare(at, RECORD, b, at, RECORD) != 0)
            return static_cast<long>((at - HEADER) / RECORD);
    return a.compare(0, HEADER, b, 0, HEADER) == 0 ? -1 : 0;
}

// The real game: asteroids-server on Linux in lock step, the Windows player (real clock)
// under Wine scores, and sends the keys the Linux build sends for every frame: the two
// recordings are the same, byte for byte.
TEST_P(EachWindowsBuild, PlaysTheGameServerWithTheKeysOfTheLinuxBuild)
{
    constexpr int FRAMES = 3000;
    const WindowsBuild &build = GetParam();
    ServerRun windows = playServer({loaderOf(build), realClockPlayer(playerOf(build))},
                                   std::string("server-") + build.id, FRAMES);
    ServerRun linux = playServer({realClockPlayer(PLAYER_FASTCLOCK)}, std::string("server-linux-") + build.id,
                                 FRAMES);

    // Its trace starts with the socket layer and ShotTab (written out long before it stopped).
    EXPECT_TRUE(std::regex_search(readFile(windows.trace),
                                  std::regex("^SYSMSG WSAStartup rc=0\r\nSYSMSG [^\r\n]*: System has Socket "
                                             "Version 2\\.2\r\n(ShotTab\\[[ 0-9]{2}\\] = [^\r\n]*\r\n){87}")))
        << readFile(windows.trace).substr(0, 400);
    nlohmann::json json = nlohmann::json::parse(readFile(windows.report), nullptr, false);
    ASSERT_TRUE(json.is_object()) << readFile(windows.report);
    EXPECT_EQ(json["frames_sent"].get<long long>(), FRAMES);
    EXPECT_GT(json["totals"]["shots_fired"].get<long long>(), 0);
    EXPECT_GT(json["totals"]["score"].get<long long>(), 0) << readFile(windows.dir + "/out");

    std::string windowsRecording = readFile(windows.recording), linuxRecording = readFile(linux.recording);
    EXPECT_EQ(windowsRecording.size(), RECORD_HEADER_SIZE + RECORD_SIZE * std::size_t{FRAMES});
    EXPECT_EQ(firstDifferentFrame(windowsRecording, linuxRecording), -1)
        << "the " << build.id << " player's keys or frames differ from the Linux build's (recordings "
        << windows.recording << " and " << linux.recording << ")";
    std::printf("the %s player scored %lld points in %d frames with the Linux build's keys (server report: %s)\n",
                build.id, json["totals"]["score"].get<long long>(), FRAMES, json["totals"].dump().c_str());
}

// A trace cut into the cycles of the frames it decoded, in order: the frame number of the
// dump heading and what the cycle wrote (listing and dump, collisions, shot) with the keys
// sent after it.  Times are masked; a request sent again while waiting repeats the keys
// and is dropped.  The start-up lines before the first request go to *startup.
std::vector<std::pair<int, std::string>> cyclesOf(const std::string &trace, std::string *startup)
{
    static const std::regex times("t= *[0-9]+, *[0-9]+");
    static const std::regex heading("\r\n\n'Frame ([0-9]+) t=S,MS':");
    std::string text = std::regex_replace(trace, times, "t=S,MS");
    *startup = text.substr(0, text.find("\n*ShotAnz="));
    std::vector<std::pair<int, std::size_t>> starts;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), heading); it != std::sregex_iterator(); ++it)
        starts.emplace_back(std::stoi((*it)[1]), static_cast<std::size_t>(it->position()));
    std::vector<std::pair<int, std::string>> cycles;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : text.size();
        std::string cycle = text.substr(starts[i].second, end - starts[i].second);
        std::string kept, lastSent;
        for (std::size_t at = 0; at < cycle.size();) {
            std::size_t next = cycle.find("\n*ShotAnz=", at + 1);
            std::string piece = cycle.substr(at, next == std::string::npos ? std::string::npos : next - at);
            bool sent = piece.rfind("\n*ShotAnz=", 0) == 0;
            if (!sent || piece != lastSent)
                kept += piece;
            if (sent)
                lastSent = piece;
            at = next == std::string::npos ? cycle.size() : next;
        }
        cycles.emplace_back(starts[i].first, kept);
    }
    return cycles;
}

// The scene's first `frames` frames, one per request, to a real-clock player (argv before
// the address); once it has asked for the next one, it is stopped.  However slow the
// machine, the player decoded exactly those frames in turn: its ten-minute run is far
// from over.  The trace's last few kilobytes may still sit in its buffer.
PlayerRun runOnFrames(std::vector<std::string> argv, const std::string &name, const std::string &flags, int frames)
{
    FrameSource source([frames](int n, const std::vector<std::uint8_t> &) {
        return n < frames ? sceneFrame(n) : std::vector<std::uint8_t>{};
    });
    std::string dir = freshTestDir(name);
    std::string trace = dir + "/trace.txt";
    argv.insert(argv.end(), {source.address(), "-F=" + trace, "-T=" + flags});
    ChildProcess player(argv, dir + "/out", dir + "/err");
    for (int i = 0; i < 12000 && player.running() && source.requests().size() <= static_cast<std::size_t>(frames); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bool served = source.requests().size() > static_cast<std::size_t>(frames);
    player.signal(SIGKILL);
    int code = player.wait(30);
    EXPECT_TRUE(served) << "the player asked for " << source.requests().size() << " frames";
    return {code, readFile(dir + "/err"), readFile(trace)};
}

// A lock-step source numbers its frames 1, 2, 3 ... (modulo 256).  A cycle's record
// depends on every frame before it: both players must decode every frame in turn, and
// leave the same record of each.
TEST_P(EachWindowsBuild, SameFramesGiveTheSameKeysAndTraceAsTheLinuxBuild)
{
    const std::string flags = "31";
    constexpr std::size_t COMPARED = 400;
    constexpr int SERVED = COMPARED + 20;   // a cycle writes about 2 KB: the last 20 flush the compared ones
    const WindowsBuild &build = GetParam();
    PlayerRun linux = runOnFrames({realClockPlayer(PLAYER_FASTCLOCK)}, std::string("same-linux-") + build.id, flags,
                                  SERVED);
    PlayerRun windows = runOnFrames({loaderOf(build), realClockPlayer(playerOf(build))},
                                    std::string("same-") + build.id, flags, SERVED);

    std::string linuxStartup, windowsStartup;
    auto linuxCycles = cyclesOf(linux.trace, &linuxStartup);
    auto windowsCycles = cyclesOf(fromTextStream(windows.trace), &windowsStartup);

    // The start-up (socket layer, ShotTab) differs only in the program's name.
    auto withoutName = [](const std::string &text) {
        return std::regex_replace(text, std::regex("SYSMSG [^\n]*: System has"), "SYSMSG NAME: System has");
    };
    EXPECT_EQ(withoutName(windowsStartup), withoutName(linuxStartup));

    std::size_t compared = 0;
    while (compared < COMPARED && compared < linuxCycles.size() && compared < windowsCycles.size()) {
        int expected = static_cast<int>((compared + 1) % 256);
        ASSERT_EQ(linuxCycles[compared].first, expected) << "Linux cycle " << compared + 1;
        ASSERT_EQ(windowsCycles[compared].first, expected) << "Windows cycle " << compared + 1;
        ASSERT_EQ(windowsCycles[compared].second, linuxCycles[compared].second) << "cycle " << compared + 1;
        ++compared;
    }
    ASSERT_EQ(compared, COMPARED) << "cycles in the traces: Linux " << linuxCycles.size() << ", Windows "
                                  << windowsCycles.size();
    // The comparison means something only if the player turned and fired on these frames.
    std::string keys;
    for (std::size_t i = 0; i < compared; ++i)
        keys += linuxCycles[i].second;
    EXPECT_GT(countOf(keys, "sent B = FIRE"), 0);
    EXPECT_GT(countOf(keys, "LEFT \n") + countOf(keys, "RIGHT \n"), 0);
    std::printf("%zu frames decoded in step: the same trace and keys from the Linux and %s builds\n", compared,
                build.id);
}

} // namespace
