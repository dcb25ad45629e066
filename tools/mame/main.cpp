// main.cpp -- asteroids-mame: the arcade machine in Debian's MAME, served over the game link
//
// The launcher checks what a run needs (MAME, LuaSocket, the ROM files, the port), starts
// MAME headless with the bridge script, and waits: the script serves the link inside MAME
// and reports to us over a control socket on loopback.  A stop (signal) goes to the script,
// which writes its statistics and ends MAME; SIGKILL is the last resort, since MAME itself
// ignores SIGINT and SIGTERM and sometimes crashes on a requested exit.
#include "mame/bridge_report.h"
#include "mame/host.h"
#include "net/host.h"
#include "net/udp.h"
#include "mame/romset.h"
#include "version/version.h"
#include "wire/wire.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <sstream>

using mame::BridgeOptions, mame::BridgeRun, mame::ROM_DRIVER, mame::RomCheck,
      mame::bridgeReportJson, mame::bridgeReportText, mame::checkRomFolder, mame::hostChildEnded,
      mame::hostFileSize, mame::hostFindProgram, mame::hostKillChild, mame::hostMakeTempDir,
      mame::hostRemoveTree, mame::hostSpawn, mame::missingFromMameLog, mame::readBridgeStats;
using net::UDP_INVALID, net::UdpEndpoint, net::hostCatchStopSignals, net::hostNowNs,
      net::hostStopRequested, net::linkModeName, net::udpClose, net::udpDotted, net::udpIsLoopback,
      net::udpLocalPort, net::udpOpen, net::udpParseAddress, net::udpReceive, net::udpSend;

extern const char BRIDGE_SCRIPT[];

namespace {

constexpr long long SECOND_NS = 1000000000LL;
constexpr long long POLL_NS = 100000000LL;            // how often the wait looks at signals and MAME
constexpr long long START_LIMIT_NS = 120 * SECOND_NS;  // MAME must be serving by then
constexpr long long STOP_LIMIT_NS = 15 * SECOND_NS;    // after "stop" or "done", MAME must be gone by then
constexpr const char *LUA_SOCKET = "/usr/share/lua/5.3/socket.lua";

enum ExitCode { EXIT_OK = 0, EXIT_USAGE = 1, EXIT_ROMS = 2, EXIT_REPORT = 3, EXIT_PORT = 4, EXIT_MAME = 5 };

// The options into o; exits through CLI11 on --help or a bad command line.
int readOptions(int argc, char **argv, BridgeOptions &o)
{
    CLI::App app{"asteroids-mame -- the arcade game Asteroids in Debian's MAME, served over UDP to asteroids-player"};
    std::string bind = "127.0.0.1";
    app.set_version_flag("--version", std::string("asteroids-mame ") + ASTEROIDS_VERSION);
    app.add_option("--rompath", o.rompath, "folder holding asteroid/ (or asteroid.zip) with the arcade ROM files")
        ->required();
    app.add_option("--bind", bind, "loopback address to listen on (127.0.0.0/8)")->capture_default_str();
    app.add_option("--port", o.port, "UDP port; 0 lets the system choose")->capture_default_str();
    app.add_flag("--lockstep", o.lockstep, "one frame per request: the machine waits for the player");
    app.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::PositiveNumber);
    app.add_option("--seconds", o.seconds, "stop this many seconds after the first request")->check(CLI::PositiveNumber);
    app.add_option("--report", o.reportFile, "also write the report as JSON to this file");
    app.add_option("--mame", o.mame, "the MAME program (default: mame on PATH or in /usr/games)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? -1 : EXIT_USAGE;
    }
    if (!udpParseAddress(bind.c_str(), &o.bindAddress) || !udpIsLoopback(o.bindAddress)) {
        std::fprintf(stderr, "asteroids-mame: --bind %s: only loopback addresses (127.x.x.x) are served\n",
                     bind.c_str());
        return EXIT_USAGE;
    }
    return 0;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The last lines of MAME's output, for a message about a failed start.
std::string tail(const std::string &text, int lines)
{
    std::size_t at = text.size();
    for (int n = 0; n <= lines && at > 0; ++n) {
        std::size_t nl = text.rfind('\n', at - 1);
        if (nl == std::string::npos) {
            at = 0;
            break;
        }
        at = nl;
    }
    return text.substr(at == 0 ? 0 : at + 1);
}

// What MAME needs besides the ROM files; an empty text when all is there.
std::string checkMame(BridgeOptions &o)
{
    std::string program = hostFindProgram(o.mame.empty() ? "mame" : o.mame, {"/usr/games"});
    if (program.empty())
        return "asteroids-mame: MAME is not installed" +
               (o.mame.empty() ? std::string(" (no program mame on PATH or in /usr/games)") : " (" + o.mame + ")") +
               ": install Debian's package mame (apt-get install mame)\n";
    o.mame = program;
    if (hostFileSize(LUA_SOCKET) < 0)
        return "asteroids-mame: LuaSocket for Lua 5.3 is missing (" + std::string(LUA_SOCKET) +
               "): install Debian's package lua-socket (apt-get install lua-socket)\n";
    return std::string();
}

// A running MAME and the control link to its script.
struct Session {
    int pid = -1;
    int control = UDP_INVALID;
    UdpEndpoint script{};      // where "stop" goes, once the script has said "ready"
    bool ready = false;
    bool done = false;
    bool stopSent = false;
    bool ended = false;        // MAME has ended (or was killed)
    std::string endedHow;
    std::string bindError;
    long long stopSentNs = 0;
};

void sendStop(Session &s)
{
    if (s.stopSent)
        return;
    s.stopSent = true;
    s.stopSentNs = hostNowNs();
    if (s.ready)
        udpSend(s.control, "stop", 4, s.script);
}

// One message from the script, if one comes within timeoutNs.
void takeMessage(Session &s, const BridgeOptions &o, long long timeoutNs)
{
    char buf[512];
    UdpEndpoint from{};
    int n = udpReceive(s.control, buf, sizeof buf - 1, &from, timeoutNs);
    if (n < 0)
        return;
    std::string msg(buf, static_cast<std::size_t>(std::min(n, static_cast<int>(sizeof buf - 1))));
    if (msg.rfind("ready ", 0) == 0) {
        s.ready = true;
        s.script = from;
        std::fprintf(stderr, "asteroids-mame: %s%s%s:%s, the arcade machine in MAME (ROMs in %s)\n",
                     linkModeName(o.lockstep), SERVING_WORDS, udpDotted(o.bindAddress).c_str(),
                     msg.substr(6).c_str(), o.rompath.c_str());
        if (s.stopSent)
            udpSend(s.control, "stop", 4, s.script);
    } else if (msg.rfind("error bind", 0) == 0) {
        s.bindError = msg.substr(10);
    } else if (msg == "done") {
        s.done = true;
    }
}

// Waits for the script's "done" or MAME's end; a stop signal is passed on as "stop".
void superviseRun(Session &s, const BridgeOptions &o)
{
    long long started = hostNowNs();
    while (!s.done) {
        if (hostStopRequested())
            sendStop(s);
        takeMessage(s, o, POLL_NS);
        if (hostChildEnded(s.pid, &s.endedHow)) {
            s.ended = true;
            // Its last words may still be queued.
            takeMessage(s, o, 0);
            return;
        }
        long long now = hostNowNs();
        bool stuck = (s.stopSent && (!s.ready || now - s.stopSentNs > STOP_LIMIT_NS)) ||
                     (!s.ready && now - started > START_LIMIT_NS);
        if (stuck) {
            hostKillChild(s.pid);
            s.ended = true;
            s.endedHow = "killed";
            return;
        }
    }
}

// After "done": MAME is asked to exit by the script; it gets a while, then SIGKILL.  A
// crash on the way out is not a failure of the run.
void awaitExit(Session &s)
{
    long long asked = hostNowNs();
    while (!hostChildEnded(s.pid, &s.endedHow)) {
        if (hostNowNs() - asked > STOP_LIMIT_NS) {
            hostKillChild(s.pid);
            break;
        }
        UdpEndpoint from{};
        char buf[64];
        udpReceive(s.control, buf, sizeof buf, &from, POLL_NS);
    }
    s.ended = true;
}

// Why MAME ended before serving, as one message; the exit code for it.
int explainFailedStart(const Session &s, const BridgeOptions &o, const std::string &log)
{
    if (!s.bindError.empty()) {
        std::fprintf(stderr, "asteroids-mame: cannot listen on port %u:%s\n", o.port, s.bindError.c_str());
        return EXIT_PORT;
    }
    std::string missing = missingFromMameLog(log, o.rompath);
    if (!missing.empty()) {
        std::fputs(missing.c_str(), stderr);
        return EXIT_ROMS;
    }
    std::fprintf(stderr, "asteroids-mame: MAME (%s) ended before the game was served (%s); its last words:\n%s\n",
                 o.mame.c_str(), s.endedHow.c_str(), tail(log, 12).c_str());
    return EXIT_MAME;
}

} // namespace

int main(int argc, char **argv)
{
    BridgeOptions o;
    int rc = readOptions(argc, argv, o);
    if (rc != 0)
        return rc < 0 ? EXIT_OK : rc;

    // 1. MAME and LuaSocket, the ROM files, the port: each missing piece gets its own message.
    std::string problem = checkMame(o);
    if (!problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        return EXIT_MAME;
    }
    RomCheck roms = checkRomFolder(o.rompath);
    if (!roms.ok) {
        std::fputs(roms.message.c_str(), stderr);
        return EXIT_ROMS;
    }
    std::string error;
    if (o.port != 0) {
        int probe = udpOpen(o.bindAddress, o.port, &error);
        if (probe == UDP_INVALID) {
            std::fprintf(stderr, "asteroids-mame: cannot listen on port %u: %s\n", o.port, error.c_str());
            return EXIT_PORT;
        }
        udpClose(probe);
    }

    // 2. A scratch folder for MAME's own files and the script, the control socket.
    Session s;
    s.control = udpOpen(0x7F000001, 0, &error);
    std::string scratch = hostMakeTempDir("asteroids-mame");
    if (s.control == UDP_INVALID || scratch.empty() || !writeFile(scratch + "/bridge.lua", BRIDGE_SCRIPT)) {
        std::fprintf(stderr, "asteroids-mame: cannot prepare the run (control socket, %s): %s\n",
                     scratch.empty() ? "no scratch folder" : scratch.c_str(), error.c_str());
        return EXIT_MAME;
    }
    std::string statsPath = scratch + "/stats.txt";
    std::string logPath = scratch + "/mame.log";

    // 3. MAME, headless, with the script.
    std::vector<std::string> args = {o.mame, ROM_DRIVER, "-rompath", roms.rompath, "-noreadconfig",
                                     "-video", "none", "-sound", "none", "-skip_gameinfo",
                                     "-autoboot_script", scratch + "/bridge.lua",
                                     "-cfg_directory", scratch + "/cfg", "-nvram_directory", scratch + "/nvram",
                                     "-homepath", scratch};
    if (o.lockstep)
        args.push_back("-nothrottle");   // the script holds the machine; the player sets the pace
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.6f", o.seconds);
    std::vector<std::pair<std::string, std::string>> env = {
        {"ASTEROIDS_BRIDGE_BIND", udpDotted(o.bindAddress)},
        {"ASTEROIDS_BRIDGE_PORT", std::to_string(o.port)},
        {"ASTEROIDS_BRIDGE_LOCKSTEP", o.lockstep ? "1" : "0"},
        {"ASTEROIDS_BRIDGE_FRAMES", std::to_string(o.frames)},
        {"ASTEROIDS_BRIDGE_SECONDS", seconds},
        {"ASTEROIDS_BRIDGE_STATS", statsPath},
        {"ASTEROIDS_BRIDGE_CONTROL", std::to_string(udpLocalPort(s.control))},
    };
    hostCatchStopSignals();
    s.pid = hostSpawn(args, env, logPath);
    if (s.pid < 0) {
        std::fprintf(stderr, "asteroids-mame: cannot start %s\n", o.mame.c_str());
        hostRemoveTree(scratch);
        return EXIT_MAME;
    }

    // 4. The run: until the script is done (limit or stop) or MAME ends.
    superviseRun(s, o);
    if (s.done)
        awaitExit(s);
    std::string log = readFile(logPath);
    std::string statsText = readFile(statsPath);
    udpClose(s.control);
    hostRemoveTree(scratch);
    // Stopped while MAME was still starting: nothing was served, and the report says so.
    bool stoppedEarly = !s.ready && s.stopSent && s.bindError.empty() && s.endedHow == "killed";
    if (!s.ready && !stoppedEarly)
        return explainFailedStart(s, o, log);
    BridgeRun run;
    if (!stoppedEarly && (!s.done || !readBridgeStats(statsText, &run))) {
        std::fprintf(stderr, "asteroids-mame: MAME ended in the middle of the run (%s); its last words:\n%s\n",
                     s.endedHow.c_str(), tail(log, 12).c_str());
        rc = EXIT_MAME;
    }

    // 5. The report.
    std::fputs(bridgeReportText(o, run).c_str(), stdout);
    std::fflush(stdout);
    if (!o.reportFile.empty() && !writeFile(o.reportFile, bridgeReportJson(o, run).dump(2) + "\n")) {
        std::fprintf(stderr, "asteroids-mame: cannot write the report %s\n", o.reportFile.c_str());
        rc = EXIT_REPORT;
    }
    return rc;
}
