// mame_e2e_test.cpp -- asteroids-mame on Debian's MAME running the project's 6502 test program
//
// Every test here starts real programs: the launcher, MAME inside it, and a loopback client
// or the real fast-clock player.  Without MAME (package mame) or the test program (cc65)
// the tests are skipped, and say so.
#include "decode/decoder.h"
#include "decode/objects.h"
#include "support/dvg.h"
#include "support/loopback.h"
#include "support/process.h"
#include "support/server_process.h"
#include "support/programs.h"
#include "version/version.h"
#include "wire/wire.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <csignal>
#include <fstream>
#include <regex>
#include <thread>

using net::UDP_INVALID, net::udpClose, net::udpLocalPort, net::udpOpen;

namespace {

constexpr int RECEIVE_MS = 30000;     // a frame is late only on a machine that has stalled

const std::string TESTROM = MAME_TESTROM_DIR;

bool mameInstalled()
{
    std::ifstream a("/usr/games/mame");
    std::ifstream b("/usr/bin/mame");
    return a.good() || b.good();
}

struct Bridge {
    std::string dir;
    std::string outPath;
    std::string errPath;
    std::string reportPath;
    unsigned short port = 0;                 // the port it serves, as its start line says
    std::unique_ptr<ChildProcess> process;   // null when it never came up

    std::string err() const { return readFile(errPath); }
    std::string out() const { return readFile(outPath); }
    nlohmann::json report() const
    {
        return nlohmann::json::parse(readFile(reportPath), nullptr, false);
    }
};

// Starts asteroids-mame on the test program with args (and --port 0, a port the system
// gives it, unless args name one); returns once it serves (its start line is on standard
// error), or with a null process when it ended before or did not serve within a
// generous bound (MAME takes seconds to start, many on a loaded machine).
Bridge startBridge(const std::string &name, std::vector<std::string> args)
{
    Bridge b;
    b.dir = freshTestDir("mame-" + name);
    b.outPath = b.dir + "/out";
    b.errPath = b.dir + "/err";
    b.reportPath = b.dir + "/report.json";
    std::vector<std::string> argv{MAME_PROGRAM, "--rompath", TESTROM, "--report", b.reportPath};
    if (std::find(args.begin(), args.end(), "--port") == args.end())
        args.insert(args.end(), {"--port", "0"});
    argv.insert(argv.end(), args.begin(), args.end());
    b.process = std::make_unique<ChildProcess>(argv, b.outPath, b.errPath);
    if (waitForText(b.errPath, SERVING_WORDS, *b.process, 600) && (b.port = servedPort(b.err())) != 0)
        return b;
    b.process.reset();
    return b;
}

// One exchange: a request with keys, the frame that answers it, decoded by the player's
// own decoder into objectTable.
struct Exchange {
    UdpClient &client;
    std::vector<unsigned char> frame;

    bool step(int keys)
    {
        client.request(keys);
        if (client.receive(frame, RECEIVE_MS) != FRAME_SIZE)
            return false;
        decodeFrame(frame.data());
        return true;
    }
};

const GameObject *findTag(std::int32_t tag)
{
    for (int i = 0; i < tableLength(objectTable); ++i)
        if (objectTable[i].tag == tag)
            return &objectTable[i];
    return nullptr;
}

int countTag(std::int32_t tag)
{
    int n = 0;
    for (int i = 0; i < tableLength(objectTable); ++i)
        n += objectTable[i].tag == tag ? 1 : 0;
    return n;
}

// The first word of the instruction before the list's call to the copyright line
// (ROM_COPYRIGHT), walking from word 1; -1 when the list has no such call before its HALT.
int beforeCopyright(const std::vector<unsigned char> &frame)
{
    int previous = -1;
    for (const DvgInstruction &i : dvgWalk(frame.data())) {
        if (i.op == 0xC && i.address() == ROM_COPYRIGHT)
            return previous;
        if (i.op == 0xB)
            break;
        previous = i.w0;
    }
    return -1;
}

// Degrees from a to b, folded into -180..180.
double turned(double a, double b)
{
    double d = std::fmod(b - a + 540.0, 360.0) - 180.0;
    return d;
}

// Every test needs MAME and the test program; without them it is skipped, with the reason.
class MameBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mameInstalled())
            GTEST_SKIP() << "MAME is not installed (Debian package mame; ./run installs it for the tests)";
        if (!std::ifstream("/usr/share/lua/5.3/socket.lua").good())
            GTEST_SKIP() << "LuaSocket for MAME's Lua is not installed (Debian package lua-socket)";
        if (TESTROM.empty())
            GTEST_SKIP() << "the MAME test program was not built: cc65 (ca65, ld65) was missing at configure time "
                            "(Debian package cc65)";
    }
};

// The test program in lock step, played by the test itself: the frames, their numbers,
// what they show, the keys on the switches, and the report after SIGINT.
TEST_F(MameBridge, LockStepServesTheTestProgramFrameByFrame)
{
    Bridge bridge = startBridge("lockstep", {"--lockstep"});
    ASSERT_NE(bridge.process, nullptr) << bridge.err();
    UdpClient client(bridge.port);
    Exchange x{client, {}};

    // A datagram that is no request is counted and ignored, as by the game server: another
    // word, another length, a last byte other than 0.
    const std::string NO_REQUESTS[] = {"hello", std::string("kelvor\x02\x01", 8), std::string("kelvor\x02", 7),
                                       std::string("kelvor\x02\0\0", 9), std::string("KELVOR\x02\0", 8)};
    for (const std::string &datagram : NO_REQUESTS)
        client.sendRaw(datagram);

    // Idle frames: the test program's list, with consecutive numbers and both halves.
    int sent = 0;
    int lastNumber = -1;
    bool seen001 = false, seen201 = false;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(x.step(0)) << "no frame for request " << i << "\n" << bridge.err();
        ++sent;
        int number = x.frame[1024];
        if (lastNumber >= 0) {
            EXPECT_EQ(number, (lastNumber + 1) % 256) << "frame " << i;
        }
        lastNumber = number;
        int word0 = x.frame[0] | x.frame[1] << 8;
        EXPECT_TRUE(word0 == 0xE001 || word0 == 0xE201) << std::hex << word0;
        seen001 = seen001 || word0 == 0xE001;
        seen201 = seen201 || word0 == 0xE201;
        EXPECT_EQ(x.frame[1025], 0);
        ASSERT_NE(findTag(TAG_SHIP), nullptr) << "frame " << i << ": the ship is in every frame of a game";
        EXPECT_EQ(countTag(TAG_AST1) + countTag(TAG_AST2) + countTag(TAG_AST3) + countTag(TAG_AST4), 6);
        EXPECT_NE(findTag(TAG_UFO), nullptr);
        EXPECT_EQ(ShotAnz, 0) << "nobody fired yet";
        // The copyright line as the arcade program calls it: bare, right after the last
        // asteroid's call, its subroutine placing itself.
        int before = beforeCopyright(x.frame);
        EXPECT_EQ(before >> 12, 0xC) << "frame " << i << ": " << std::hex << before;
        EXPECT_GE(before & 0xFFF, ROM_ASTEROIDS[0]) << "frame " << i;
        EXPECT_LE(before & 0xFFF, ROM_ASTEROIDS[3]) << "frame " << i;
    }
    EXPECT_EQ(x.frame[1024], 20) << "the first frame is number 1";
    EXPECT_TRUE(seen001 && seen201);

    // LEFT turns counterclockwise, RIGHT clockwise: 3 steps of 256 a frame, drawn in 64.
    double start = findTag(TAG_SHIP)->heading;
    for (int i = 0; i < 8; ++i, ++sent)
        ASSERT_TRUE(x.step(KEY_LEFT));
    double left = findTag(TAG_SHIP)->heading;
    EXPECT_NEAR(turned(start, left), 8 * 3 * 360.0 / 256, 6.0);
    for (int i = 0; i < 16; ++i, ++sent)
        ASSERT_TRUE(x.step(KEY_RIGHT));
    double right = findTag(TAG_SHIP)->heading;
    EXPECT_NEAR(turned(left, right), -16 * 3 * 360.0 / 256, 6.0);

    // THRUST moves the ship along its heading.
    const GameObject *ship = findTag(TAG_SHIP);
    double x0 = ship->x, y0 = ship->y, heading = ship->heading;
    for (int i = 0; i < 10; ++i, ++sent)
        ASSERT_TRUE(x.step(KEY_THRUST));
    ship = findTag(TAG_SHIP);
    double moved = std::hypot(ship->x - x0, ship->y - y0);
    EXPECT_GT(moved, 10.0);
    EXPECT_NEAR(turned(heading, std::atan2(ship->y - y0, (ship->x - x0) / 0.75) * 180 / M_PI), 0, 15.0)
        << "the program draws y at three quarters";

    // FIRE: the very frame that answers the request shows the shot.
    ASSERT_TRUE(x.step(0));
    ++sent;
    ASSERT_EQ(ShotAnz, 0);
    ASSERT_TRUE(x.step(KEY_FIRE));
    ++sent;
    EXPECT_EQ(ShotAnz, 1) << "the keys of a request drive the frame that answers it";
    ASSERT_TRUE(x.step(KEY_HYPERSPACE));
    ++sent;

    bridge.process->signal(SIGINT);
    EXPECT_EQ(bridge.process->wait(60), 0) << bridge.err();
    nlohmann::json r = bridge.report();
    ASSERT_FALSE(r.is_discarded()) << bridge.out();
    EXPECT_EQ(r["version"], ASTEROIDS_VERSION);
    EXPECT_EQ(r["mode"], "lock-step");
    EXPECT_EQ(r["frames_sent"], sent);
    EXPECT_EQ(r["requests"], sent);
    EXPECT_EQ(r["ignored_datagrams"], std::size(NO_REQUESTS));
    ASSERT_EQ(r["games"].size(), 1u);
    EXPECT_EQ(r["games"][0]["finished"], false);
    EXPECT_NE(bridge.out().find("asteroids-mame report: lock-step"), std::string::npos) << bridge.out();
}

// Real time: frames come at the machine's own pace whatever the client does; --frames
// ends the run on its own with the report.
TEST_F(MameBridge, RealTimeSendsFramesUntilItsLimit)
{
    Bridge bridge = startBridge("realtime", {"--frames", "90"});
    ASSERT_NE(bridge.process, nullptr) << bridge.err();
    UdpClient client(bridge.port);
    client.request(0);
    std::vector<unsigned char> frame;
    int frames = 0;
    while (frames < 90 && client.receive(frame, RECEIVE_MS) == FRAME_SIZE)
        ++frames;
    EXPECT_EQ(frames, 90) << "one request is enough for every frame";
    EXPECT_EQ(bridge.process->wait(60), 0) << bridge.err();
    nlohmann::json r = bridge.report();
    ASSERT_FALSE(r.is_discarded()) << bridge.out();
    EXPECT_EQ(r["mode"], "real-time");
    EXPECT_EQ(r["frames_sent"], 90);
    EXPECT_EQ(r["requests"], 1);
}

// The real player (real clock) against the bridge in lock step for a fixed number of
// frames: the bridge stops by itself after them, however fast or slow the machine, while
// the player's ten-minute run is far from over; then the player is stopped.
TEST_F(MameBridge, RealPlayerPlaysTheTestProgramInLockStep)
{
    constexpr int FRAMES = 700;
    // The player always talks to port 1979: an address of its own keeps runs apart.  One
    // that another run took between the check and the bridge's bind is drawn again.
    std::string address, taken;
    Bridge bridge;
    for (int attempt = 0; attempt < 5 && !bridge.process; ++attempt) {
        address = freeLoopbackAddress(1979);
        bridge = startBridge("player", {"--lockstep", "--bind", address, "--port", "1979", "--frames",
                                        std::to_string(FRAMES)});
        taken = bridge.process ? "" : takenMessage(address, 1979);
        if (taken.empty())
            break;
    }
    ASSERT_NE(bridge.process, nullptr) << bridge.err() << taken;
    std::string trace = bridge.dir + "/trace.txt";
    ChildProcess player({PLAYER_PROGRAM, address, "-F=" + trace, "-T=22"}, bridge.dir + "/player.out",
                        bridge.dir + "/player.err");
    int bridgeCode = bridge.process->wait(600);
    EXPECT_TRUE(player.running()) << readFile(bridge.dir + "/player.err");
    player.signal(SIGKILL);
    player.wait(60);
    EXPECT_EQ(bridgeCode, 0) << bridge.err();

    // The listing, frame by frame (the trace's last few kilobytes stayed in the player's
    // buffer): the frame numbers of the dump headings, and wherever ship vectors (brightness 12) were drawn, the player read them as its
    // ship (the facing vector, orx=).
    std::string text = readFile(trace);
    int frames = 0, withShip = 0, unread = 0, shots = 0, gaps = 0, last = -1;
    static const std::regex heading("\r\n\n'Frame ([0-9]+) t=");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), heading); it != std::sregex_iterator(); ++it) {
        int number = std::stoi((*it)[1]);
        gaps += last >= 0 && number != (last + 1) % 256 ? 1 : 0;
        last = number;
    }
    for (std::size_t begin = 0, halt; (halt = text.find("HALT", begin)) != std::string::npos; begin = halt + 4) {
        std::string frame = text.substr(begin, halt - begin);
        ++frames;
        bool drawn = frame.find("intens=12") != std::string::npos;
        bool read = frame.find("orx=") != std::string::npos;
        withShip += read ? 1 : 0;
        unread += drawn && !read ? 1 : 0;
    }
    for (std::size_t at = text.find("*Shot initiated"); at != std::string::npos;
         at = text.find("*Shot initiated", at + 1))
        ++shots;
    EXPECT_GT(frames, FRAMES / 2) << "frames listed of the " << FRAMES << " served";
    EXPECT_EQ(unread, 0) << "frames whose ship the player did not find";
    EXPECT_GT(withShip, frames * 3 / 4) << "the ship is in play in most frames";
    EXPECT_GT(shots, 10);

    nlohmann::json r = bridge.report();
    ASSERT_FALSE(r.is_discarded()) << bridge.out();
    EXPECT_EQ(r["ignored_datagrams"], 0);
    EXPECT_EQ(r["frames_sent"].get<int>(), FRAMES);
    // Lock step answers every request with one frame: the player skips one only when it
    // asked again (a second of silence) and two frames waited for it together.
    int askedAgain = r["requests"].get<int>() - FRAMES;
    EXPECT_GE(askedAgain, 0);
    EXPECT_LE(gaps, askedAgain) << "frames the player did not decode in turn";
    EXPECT_GE(r["games"].size(), 1u);
}

// The ace against the bridge in lock step, on a port the system gave the bridge: it reads
// the test program's frames as it reads the game's, answers every one with a request the
// bridge takes (none ignored) until the bridge stops by itself, waits on, and at SIGINT
// ends with its report.
TEST_F(MameBridge, AcePlaysTheTestProgramInLockStep)
{
    if (*ACE_PROGRAM == '\0')
        GTEST_SKIP() << "asteroids-ace is not built here";
    constexpr int FRAMES = 700;
    Bridge bridge = startBridge("ace", {"--lockstep", "--frames", std::to_string(FRAMES)});
    ASSERT_NE(bridge.process, nullptr) << bridge.err();
    std::string aceErr = bridge.dir + "/ace.err";
    ChildProcess ace({ACE_PROGRAM, "127.0.0.1", "--port", std::to_string(bridge.port)}, bridge.dir + "/ace.out",
                     aceErr);
    int bridgeCode = bridge.process->wait(600);
    EXPECT_EQ(bridgeCode, 0) << bridge.err();
    EXPECT_TRUE(ace.running()) << readFile(aceErr);
    ace.signal(SIGINT);
    EXPECT_EQ(ace.wait(60), 0) << readFile(aceErr);

    std::string report = readFile(aceErr);
    std::smatch counts, actions;
    ASSERT_TRUE(std::regex_search(report, counts, std::regex("frames ([0-9]+), missed ([0-9]+), unreadable ([0-9]+)")))
        << report;
    ASSERT_TRUE(std::regex_search(report, actions, std::regex("shots ([0-9]+), hyperspace ([0-9]+)"))) << report;
    EXPECT_GT(std::stoi(counts[1]), FRAMES / 2) << report;
    EXPECT_EQ(std::stoi(counts[3]), 0) << "the test program's frames are read as the game's\n" << report;
    EXPECT_GT(std::stoi(actions[1]), 0) << "it shoots at the test program's asteroids\n" << report;

    nlohmann::json r = bridge.report();
    ASSERT_FALSE(r.is_discarded()) << bridge.out();
    EXPECT_EQ(r["ignored_datagrams"], 0) << "every request of the ace's is one the bridge takes";
    EXPECT_EQ(r["frames_sent"].get<int>(), FRAMES);
    EXPECT_GE(r["requests"].get<int>(), FRAMES);
}

// Errors before MAME serves: each gives one message that names what is wrong, and its code.
struct ErrorCase {
    const char *id;
    int code;
    std::vector<std::string> needles;
};

TEST_F(MameBridge, ErrorsNameWhatIsWrong)
{
    std::string dir = freshTestDir("mame-errors");
    std::string empty = dir + "/empty";
    std::string misnamed = dir + "/misnamed";
    std::filesystem::create_directories(empty + "/asteroid");
    std::filesystem::create_directories(misnamed + "/asteroid");
    for (const char *name : {"035145-04e.ef2", "035144-04e.h2", "035143-02.j2", "035127-02.np3"})
        std::filesystem::copy_file(TESTROM + "/asteroid/" + name, misnamed + "/asteroid/" + name);
    std::filesystem::copy_file(TESTROM + "/asteroid/034602-01.c8", misnamed + "/asteroid/034602-01.C8");
    std::string loose = dir + "/loose";        // the files, but not in an asteroid/ folder
    std::string shortFile = dir + "/short";    // one file cut short
    std::filesystem::create_directories(loose);
    std::filesystem::create_directories(shortFile);
    std::filesystem::copy(TESTROM + "/asteroid", loose);
    std::filesystem::copy(TESTROM + "/asteroid", shortFile + "/asteroid");
    std::filesystem::resize_file(shortFile + "/asteroid/035127-02.np3", 1000);
    std::string error;
    int holder = udpOpen(0x7F000001, 0, &error);   // a port of the system's choosing, held here
    ASSERT_NE(holder, UDP_INVALID) << error;
    unsigned short busy = udpLocalPort(holder);

    struct Row {
        ErrorCase c;
        std::vector<std::string> args;
    };
    const std::vector<Row> rows = {
        {{"no-rom-files", 2, {empty + "/asteroid", "035145-04e.ef2", "035144-04e.h2", "035143-02.j2",
                              "035127-02.np3", "034602-01.c8", "missing"}},
         {"--rompath", empty}},
        {{"wrong-folder", 2, {dir + "/nowhere", "no such folder", "asteroid/"}}, {"--rompath", dir + "/nowhere"}},
        {{"misnamed", 2, {"missing: 034602-01.c8", "034602-01.C8", misnamed + "/asteroid"}},
         {"--rompath", misnamed}},
        {{"loose-files", 2, {loose + "/asteroid does not exist", "lie in " + loose}}, {"--rompath", loose}},
        {{"wrong-size", 2, {"wrong size: 035127-02.np3 (1000 bytes, not 2048)"}}, {"--rompath", shortFile}},
        {{"port-in-use", 4, {"cannot listen on port " + std::to_string(busy)}},
         {"--rompath", TESTROM, "--port", std::to_string(busy)}},
        {{"mame-missing", 5, {"install Debian's package mame"}},
         {"--rompath", TESTROM, "--mame", dir + "/no-mame-here"}},
        {{"not-loopback", 1, {"only loopback"}}, {"--rompath", TESTROM, "--bind", "10.0.0.1"}},
    };
    for (const Row &row : rows) {
        std::vector<std::string> argv{MAME_PROGRAM};
        argv.insert(argv.end(), row.args.begin(), row.args.end());
        std::string base = dir + "/" + row.c.id;
        ChildProcess p(argv, base + ".out", base + ".err");
        EXPECT_EQ(p.wait(60), row.c.code) << row.c.id;
        std::string err = readFile(base + ".err");
        for (const std::string &needle : row.c.needles)
            EXPECT_NE(err.find(needle), std::string::npos) << row.c.id << ": no \"" << needle << "\" in\n" << err;
        EXPECT_EQ(readFile(base + ".out"), "") << row.c.id;
    }
    udpClose(holder);
}

} // namespace
