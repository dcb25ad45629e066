// link_test.cpp -- the game link: version negotiation, requests and their trace, receiving frames
#include "decode/objects.h"
#include "link/link.h"
#include "mainloop/mainloop.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "support/test_support.h"
#include "trace/trace.h"
#include "support/case_id.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class Link : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetEverything();
        std::snprintf(programName, sizeof programName, "asteroids-player");
    }
    void TearDown() override { resetEverything(); }
};

// The fill byte marks each datagram, so a test can tell from any byte of framePacket which of
// several queued frames was kept.
std::vector<std::uint8_t> frameOfSize(size_t size, std::uint8_t fill)
{
    return std::vector<std::uint8_t>(size, fill);
}

// ---- Socket-layer start-up ----

TEST_F(Link, LayerGrantingOnly11IsAskedFromTheTopAndCleanedUpAfterEachMismatch)
{
    // The fake grants only version 1.1, so each higher version asked for fails and has to be
    // cleaned up before the next request.
    fakePlatform.grantedVersion = 0x0101;
    // Flags 0 still capture the SYSMSG lines, so start-up messages are traced whatever the trace
    // flags are.
    TraceCapture trace(0);
    startSockets();

    // Versions are tried from the highest down; the fifth request, 0x0101, matches the granted
    // version and ends the search.
    const std::vector<std::uint16_t> asked = {0x0202, 0x0102, 0x0002, 0x0201, 0x0101};
    EXPECT_EQ(fakePlatform.startupRequests, asked);
    // There are four cleanups, one for each of the four mismatching requests; the accepted version
    // is not cleaned up.
    EXPECT_EQ(fakePlatform.cleanups, 4);
    // The four mismatches together produce eight sleeps, each of 100.
    EXPECT_EQ(fakePlatform.sleeps, std::vector<int>(8, 100));
    std::string expected;
    for (size_t i = 0; i < asked.size(); ++i)
        expected += "SYSMSG WSAStartup rc=0\n";
    expected += "SYSMSG asteroids-player: System has Socket Version 1.1\n";
    EXPECT_EQ(trace.text(), expected);
}

TEST_F(Link, NoUsableVersionTracesEveryTryAndEndsWithCode1)
{
    std::string path = scratchPath("trace");
    // EXPECT_EXIT runs the block in a child process, so the trace goes to a real file that the
    // parent reads after the child has exited with code 1.
    EXPECT_EXIT(
        {
            fakePlatform.startupRc = 10091;
            traceFile = std::fopen(path.c_str(), "w");
            startSockets();
        },
        ::testing::ExitedWithCode(1), "");
    std::string expected;
    // When every start-up call fails with the same code, the trace holds six attempt lines before
    // the final message.
    for (int i = 0; i < 6; ++i)
        expected += "SYSMSG WSAStartup rc=10091\n";
    expected += "SYSMSG asteroids-player: unable to locate an usable WinSock-DLL!\n";
    EXPECT_EQ(readTextFile(path), expected);
}

// ---- Requests: bytes and the sent-keys trace line ----

struct RequestCase {
    // The id becomes the test name through caseId.
    const char *id;
    // This value is assigned to AstKeys before the request is sent.
    int astKeys;
    // This is the expected seventh byte of the request, which is also the character shown after
    // "sent" in the trace line.
    std::uint8_t keyByte;
    // These are the key names as traced, each followed by a blank; for no key the field is empty.
    std::string names;
};

class Request : public ::testing::TestWithParam<RequestCase> {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

TEST_P(Request, CarriesTheKeyByteAndTracesItsNames)
{
    const RequestCase &c = GetParam();
    // As the cases show, the key byte is 0x40 plus the low byte of AstKeys. For example, 0x14
    // gives 0x54, and 0x102 keeps only 0x02, giving 0x42.
    AstKeys = c.astKeys;
    ShotAnz = 3;
    // The fake clock sets the "t=7,89" part of the trace line as second,millisecond.
    fakePlatform.utcSecond = 7;
    fakePlatform.utcMillisecond = 89;
    TraceCapture trace(TRACE_KEYS);

    sendRequest(gameSocket, requestPacket, REQUEST_SIZE);

    ASSERT_EQ(fakePlatform.sent.size(), 1u);
    // A request is the six letters, then the key byte, then a terminating zero, eight bytes in
    // all.
    const std::vector<std::uint8_t> bytes = {'k', 'e', 'l', 'v', 'o', 'r', c.keyByte, 0};
    EXPECT_EQ(fakePlatform.sent[0].bytes, bytes);
    EXPECT_EQ(fakePlatform.sent[0].port, 1979);
    // The trace line starts with a newline and prints ShotAnz, the time, the key byte as a
    // character, and then the names.
    EXPECT_EQ(trace.text(), std::string("\n*ShotAnz=3* t=7,89 sent ") + static_cast<char>(c.keyByte) + " = " +
                                c.names + "\n");
}

// These cases show the bit-to-name mapping: 0x01 HYPERSPACE, 0x02 FIRE, 0x04 THRUST, 0x08 RIGHT,
// 0x10 LEFT. Names are printed in the order HYPERSPACE FIRE THRUST LEFT RIGHT, whatever the bit
// order.
INSTANTIATE_TEST_SUITE_P(
    Link, Request,
    ::testing::Values(RequestCase{"no_key", 0, 0x40, ""},
                      RequestCase{"last_request", 0x14, 0x54, "THRUST LEFT "},
                      RequestCase{"left_named_before_right", 0x18, 0x58, "LEFT RIGHT "},
                      RequestCase{"every_key", 0x1F, 0x5F, "HYPERSPACE FIRE THRUST LEFT RIGHT "},
                      RequestCase{"only_the_low_byte_is_sent", 0x102, 0x42, "FIRE "}),
    caseId);

TEST_F(Link, NoTraceLineWithoutItsBit)
{
    // Other trace bits are set here but TRACE_KEYS is not, which proves that only that bit enables
    // the sent-keys line.
    TraceCapture trace(TRACE_LISTING | TRACE_SHOTS);
    sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
    EXPECT_EQ(trace.text(), "");
}

TEST_F(Link, SendThatWouldBlockLosesOnlyThatRequest)
{
    // A would-block error is not fatal: the request still counts as sent and its trace line is
    // written, and the next send goes ahead normally.
    fakePlatform.sendError = PLAT_WSAEWOULDBLOCK;
    TraceCapture trace(TRACE_KEYS);
    sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
    sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
    EXPECT_EQ(fakePlatform.sent.size(), 2u);
    EXPECT_EQ(trace.text(), "\n*ShotAnz=0* t=0,0 sent @ = \n\n*ShotAnz=0* t=0,0 sent @ = \n");
}

TEST_F(Link, OtherSendFailureIsTracedAfterTheKeysAndEndsWithCode1)
{
    std::string path = scratchPath("trace");
    EXPECT_EXIT(
        {
            fakePlatform.sendError = 10054;
            traceFile = std::fopen(path.c_str(), "w");
            traceFlags = TRACE_KEYS;
            sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
        },
        ::testing::ExitedWithCode(1), "");
    // The keys line is written before the send is attempted, so it comes before the error message,
    // which ends in a blank line. The process then exits with code 1.
    EXPECT_EQ(readTextFile(path), "\n*ShotAnz=0* t=0,0 sent @ = \nAST_SOCKET_WRITE Fehler 10054 bei sendto().\n\n");
}

// ---- Receiving ----

TEST_F(Link, ThreeQueuedFramesLeaveTheNewest)
{
    for (std::uint8_t fill : {1, 2, 3})
        fakePlatform.incoming.push_back(frameOfSize(FRAME_SIZE, fill));
    // receiveFrame drains the queue and keeps only the last datagram, so the older frames 1 and 2
    // are overwritten.
    EXPECT_TRUE(receiveFrame(gameSocket, framePacket, FRAME_SIZE));
    EXPECT_TRUE(fakePlatform.incoming.empty());
    EXPECT_EQ(framePacket[0], 3);
    EXPECT_EQ(framePacket[FRAME_SIZE - 1], 3);
    // When a frame is already waiting, no request is resent.
    EXPECT_TRUE(fakePlatform.sent.empty());
}

struct WrongLengthCase {
    const char *id;
    // FRAME_SIZE sits between the two sizes used here: 1025 is one byte short and 1027 one byte
    // long.
    size_t size;
    bool queuedBehindGoodFrame;
    // This is the error code expected in the message. A short datagram reads successfully but has
    // the wrong length, so it reports 0; a long one gets the message-size error.
    int error;
};

class WrongLength : public ::testing::TestWithParam<WrongLengthCase> {
protected:
    void SetUp() override { resetEverything(); }
};

TEST_P(WrongLength, DatagramEndsTheProgramWithTheReadMessage)
{
    const WrongLengthCase &c = GetParam();
    std::string path = scratchPath("trace");
    EXPECT_EXIT(
        {
            if (c.queuedBehindGoodFrame)
                fakePlatform.incoming.push_back(frameOfSize(FRAME_SIZE, 0));
            fakePlatform.incoming.push_back(frameOfSize(c.size, 0));
            traceFile = std::fopen(path.c_str(), "w");
            receiveFrame(gameSocket, framePacket, FRAME_SIZE);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readTextFile(path), "AST_SOCKET_READ Fehler " + std::to_string(c.error) + " bei recvfrom().\n\n");
}

INSTANTIATE_TEST_SUITE_P(Link, WrongLength,
                         ::testing::Values(WrongLengthCase{"one_byte_short", 1025, false, 0},
                                           WrongLengthCase{"one_byte_long", 1027, false, PLAT_WSAEMSGSIZE},
                                           WrongLengthCase{"dropped_one_too", 1027, true, PLAT_WSAEMSGSIZE}),
                         caseId);

TEST_F(Link, SilenceSendsTheCurrentRequestAgainEverySecond)
{
    // The server answers only the third request: two waits of a second find nothing.
    AstKeys = KEY_FIRE;
    // The hook runs after each send is recorded, so a size of 3 means the third request has just
    // gone out and its answer becomes readable.
    fakePlatform.onSend = [](const FakeDatagram &) {
        if (fakePlatform.sent.size() == 3)
            fakePlatform.incoming.push_back(frameOfSize(FRAME_SIZE, 9));
    };
    TraceCapture trace(TRACE_KEYS);
    sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
    // Starting the run clock at the fake's current time keeps the run far from its time limit, so
    // only the server's silence drives the resends.
    runStart = runNow = fakePlatform.calendarSeconds;

    EXPECT_TRUE(receiveFrame(gameSocket, framePacket, FRAME_SIZE));

    EXPECT_EQ(framePacket[0], 9);
    EXPECT_EQ(fakePlatform.timedOutWaits, 2);
    ASSERT_EQ(fakePlatform.sent.size(), 3u);
    for (const FakeDatagram &d : fakePlatform.sent)
        EXPECT_EQ(d.bytes, fakePlatform.sent[0].bytes);
    std::string line = "\n*ShotAnz=0* t=0,0 sent B = FIRE \n";
    EXPECT_EQ(trace.text(), line + line + line);
}

TEST_F(Link, RunThatEndsWhileTheServerIsSilentStopsWaiting)
{
    // The marker checks that a run ending with no frame leaves the buffer untouched.
    framePacket[0] = 0x77;
    // The run clock starts 590 seconds in the past, so the limit is reached during the waits.
    runStart = runNow = fakePlatform.calendarSeconds - 590;
    EXPECT_FALSE(receiveFrame(gameSocket, framePacket, FRAME_SIZE));
    EXPECT_EQ(framePacket[0], 0x77);
    // Waits at 591..602 seconds; the one that ends past 601 sends nothing more.
    EXPECT_EQ(fakePlatform.timedOutWaits, 12);
    // Twelve timed-out waits produce eleven resends, because the wait that pushes the run past its
    // limit returns false without sending.
    EXPECT_EQ(fakePlatform.sent.size(), 11u);
    // The 602 seconds here match the "10 min 02 sec" statistics that a silent full run prints.
    EXPECT_EQ(runNow - runStart, 602u);
}

} // namespace
