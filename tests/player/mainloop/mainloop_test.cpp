// mainloop_test.cpp -- the player program: command line, start-up faults, the timed run
#include "link/link.h"
#include "mainloop/mainloop.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "support/player_run.h"
#include "support/test_support.h"
#include "trace/trace.h"
#include "support/case_id.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

const std::string P = TEST_PROGRAM;
// The usage text is appended to command-line faults and compared byte for byte.
const std::string USAGE = "\nAufruf: " + P + " [IP-Adresse] [-F=TraceFile] \n";
// These are the end-of-run statistics when no frame ever arrives; the run ends at 602 seconds, and
// the statistics finish with a key prompt.
const std::string STATISTICS_OF_A_SILENT_RUN = "\nMaxObjects   = 0\n"
                                               "\nFrameCounter = 0\n"
                                               "\nFramesMissed = 0\n"
                                               "\nTime         = 10 min 02 sec\n"
                                               "\npress any key...\n";

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

// ---- Start-up faults: message on the console byte for byte, and the exit code ----

struct FaultCase {
    const char *id;
    std::vector<std::string> args;
    // This optional hook prepares a fake-platform fault inside the child process before the player
    // runs.
    void (*setup)();
    // Socket creation, non-blocking mode and bind each have their own exit code (2, 3 and 4);
    // every other fault here ends with 1.
    int exitCode;
    // This is the exact console text expected. It is empty where the fault is reported only in the
    // trace, such as a missing socket version, a failed send or a short datagram.
    std::string console;
};

class StartupFault : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override { resetEverything(); }
};

TEST_P(StartupFault, PrintsItsMessageAndEndsWithItsCode)
{
    const FaultCase &c = GetParam();
    std::string console = scratchPath("console");
    // The player runs in a death-test child with its console sent to a file; the parent compares
    // that file once the child has exited.
    EXPECT_EXIT(
        {
            if (c.setup)
                c.setup();
            runPlayerAndExit(Argv(c.args), console);
        },
        ::testing::ExitedWithCode(c.exitCode), "");
    EXPECT_EQ(readFile(console), c.console);
}

const std::string INVALID = "\n" + P + ": ungueltige IP-Adresse: ";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, StartupFault,
    ::testing::Values(
        FaultCase{"broadcast_address", {"255.255.255.255"}, nullptr, 1, INVALID + "'255.255.255.255'\n" + USAGE},
        FaultCase{"host_name", {"localhost"}, nullptr, 1, INVALID + "'localhost'\n" + USAGE},
        FaultCase{"lone_option_is_an_address", {"-F=trace.txt"}, nullptr, 1, INVALID + "'-F=trace.txt'\n" + USAGE},
        FaultCase{"unknown_option_letter", {"127.0.0.1", "-x=1"}, nullptr, 1, USAGE},
        FaultCase{"option_without_dash", {"127.0.0.1", "F=x"}, nullptr, 1, USAGE},
        FaultCase{"option_too_short", {"127.0.0.1", "-F"}, nullptr, 1, USAGE},
        FaultCase{"option_without_equals", {"127.0.0.1", "-Fx"}, nullptr, 1, USAGE},
        FaultCase{"empty_trace_path", {"127.0.0.1", "-F="}, nullptr, 1,
                  "\n" + P + ": kann Trace-Datei '' nicht zum Schreiben \xF6" "ffnen !\n" + USAGE},
        FaultCase{"no_socket_version", {"127.0.0.1"}, [] { fakePlatform.startupRc = 10091; }, 1, ""},
        FaultCase{"socket_refused", {"127.0.0.1"}, [] { fakePlatform.socketError = 10047; }, 2,
                  P + ": Fehler 10047 bei socket().\n"},
        FaultCase{"not_non_blocking", {"127.0.0.1"}, [] { fakePlatform.nonBlockingError = 10045; }, 3,
                  P + ": Kann Socket nicht auf nonblocking setzen (10045)"},
        FaultCase{"bind_refused", {"127.0.0.1"}, [] { fakePlatform.bindError = 10048; }, 4,
                  "\n" + P + ": Fehler 10048 bei bind().\n"},
        FaultCase{"send_fails", {"127.0.0.1"}, [] { fakePlatform.sendError = 10051; }, 1, ""},
        FaultCase{"datagram_too_short", {"127.0.0.1"},
                  [] { fakePlatform.incoming.push_back(std::vector<std::uint8_t>(FRAME_SIZE - 1)); }, 1, ""}),
    caseId);

// ---- Trace flags as atoi reads them, held to the range of int ----

struct FlagsCase {
    const char *id;
    std::vector<std::string> options;
    int flags;
};

class TraceFlagsOption : public ::testing::TestWithParam<FlagsCase> {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

TEST_P(TraceFlagsOption, SetsTraceFlags)
{
    const FlagsCase &c = GetParam();
    std::vector<std::string> args{"127.0.0.1"};
    // The options follow a valid address, so only the -T parsing is being tested.
    args.insert(args.end(), c.options.begin(), c.options.end());
    Argv argv(args);
    readCommandLine(argv.argc(), argv.argv());
    EXPECT_EQ(traceFlags, c.flags);
    // Setting flags does not open a trace file; with no -F, traceFile stays null.
    EXPECT_EQ(traceFile, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, TraceFlagsOption,
    ::testing::Values(FlagsCase{"all_five_bits", {"-T=31"}, 31},
                      FlagsCase{"lower_case_letter", {"-t=8"}, 8},
                      FlagsCase{"hex_is_not_read", {"-T=0x1F"}, 0},
                      FlagsCase{"letters_give_zero", {"-T=abc"}, 0},
                      FlagsCase{"empty_value", {"-T="}, 0},
                      FlagsCase{"blanks_and_sign", {"-T=  +12x"}, 12},
                      FlagsCase{"negative", {"-T=-3"}, -3},
                      FlagsCase{"beyond_int_saturates", {"-T=99999999999"}, INT_MAX},
                      FlagsCase{"below_int_saturates", {"-T=-99999999999"}, INT_MIN},
                      FlagsCase{"later_option_wins", {"-T=1", "-T=2"}, 2}),
    caseId);

// ---- Whole runs against a server that never answers ----

TEST_F(MainLoop, WithoutArgumentsPlaysAgainstLoopbackAndEndsAfterTenMinutes)
{
    // With no address given, the loopback address is used and announced on the console.
    std::string console = runPlayerToEnd(Argv({}));

    EXPECT_EQ(console, "\n" + P + ": IP-Adresse '127.0.0.1' wird benutzt.\n" + STATISTICS_OF_A_SILENT_RUN);
    // The key prompt after the statistics is waited on exactly once.
    EXPECT_EQ(fakePlatform.keyWaits, 1);
    ASSERT_FALSE(fakePlatform.sent.empty());
    const std::uint8_t loopback[4] = {127, 0, 0, 1};
    for (const FakeDatagram &d : fakePlatform.sent) {
        EXPECT_EQ(std::memcmp(&d.addr, loopback, 4), 0);
        EXPECT_EQ(d.port, 1979);
    }
    // Every request of the silent run asked for nothing; the last one carries THRUST+LEFT.
    const std::vector<std::uint8_t> idle = {'k', 'e', 'l', 'v', 'o', 'r', 0x40, 0};
    // Every request except the last carries key byte 0x40 (no key). The last carries 0x54, the
    // same THRUST plus LEFT as the last_request case.
    for (size_t i = 0; i + 1 < fakePlatform.sent.size(); ++i)
        ASSERT_EQ(fakePlatform.sent[i].bytes, idle) << "request " << i;
    const std::vector<std::uint8_t> last = {'k', 'e', 'l', 'v', 'o', 'r', 0x54, 0};
    EXPECT_EQ(fakePlatform.sent.back().bytes, last);
}

TEST_F(MainLoop, TraceFlagsWithoutTraceFileWarnAndTheRunGoesOn)
{
    // Trace flags without a trace file print two warning lines, and the run still completes.
    std::string console = runPlayerToEnd(Argv({"127.0.0.1", "-T=8"}));
    EXPECT_EQ(console, "\nTrace can not be written.\nInvalid trace file given.\n" + STATISTICS_OF_A_SILENT_RUN);
}

TEST_F(MainLoop, TraceFileHoldsStartUpThenEveryRequestAndIsClosedAtTheEnd)
{
    std::string path = scratchPath("trace");
    std::string console = runPlayerToEnd(Argv({"127.0.0.1", "-F=" + path, "-T=8"}));

    EXPECT_EQ(console, "\n" + P + ": Trace-Datei '" + path + "' ge\xF6" "ffnet.\n" + STATISTICS_OF_A_SILENT_RUN);
    // By the end of the run the trace file has been closed and traceFile reset to null.
    EXPECT_EQ(traceFile, nullptr);
    std::string trace = readTextFile(path);
    // rfind with position 0 checks only for a match at the very start, meaning the trace begins
    // with the start-up lines. The fake grants 2.2 by default.
    EXPECT_EQ(trace.rfind("SYSMSG WSAStartup rc=0\nSYSMSG " + P + ": System has Socket Version 2.2\n", 0), 0u)
        << trace.substr(0, 200);
    // One sent-keys line per request (the resends of the silent run included), the last THRUST+LEFT.
    size_t lines = 0;
    // Each match advances the search by one character, so every sent-keys line is counted once.
    for (size_t at = 0; (at = trace.find("\n*ShotAnz=", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, fakePlatform.sent.size());
    const std::string last = "\n*ShotAnz=0* t=0,0 sent T = THRUST LEFT \n";
    EXPECT_EQ(trace.substr(trace.size() - last.size()), last);
}

TEST_F(MainLoop, SecondTraceFileWinsAndTheFirstStaysEmpty)
{
    std::string first = scratchPath("first"), second = scratchPath("second");
    // Trace files are taken in command-line order, so the second -F replaces the first.
    runPlayerToEnd(Argv({"127.0.0.1", "-F=" + first, "-F=" + second}));
    // Nothing is ever written to the first path.
    EXPECT_EQ(readTextFile(first), "");
    EXPECT_NE(readTextFile(second).find("SYSMSG WSAStartup rc=0\n"), std::string::npos);
}

TEST_F(MainLoop, LongProgramNameIsCutTo127Characters)
{
    std::string longName(300, 'p');
    std::vector<char *> argv;
    // The null entry after the program name mirrors the layout of a real argv.
    argv.push_back(longName.data());
    argv.push_back(nullptr);
    std::string path = scratchPath("console");
    // The console is redirected to a file and then set back to stderr, so later tests print
    // normally.
    consoleOut = std::fopen(path.c_str(), "wb");
    readCommandLine(1, argv.data());
    std::fclose(consoleOut);
    consoleOut = stderr;
    // A 300-character name is cut to 127 characters, both in programName and in the announcement
    // line.
    EXPECT_EQ(std::string(programName), std::string(127, 'p'));
    EXPECT_EQ(readFile(path), "\n" + std::string(127, 'p') + ": IP-Adresse '127.0.0.1' wird benutzt.\n");
}

TEST_F(MainLoop, ClockSetBackEndsTheRunAfterTheCurrentCycle)
{
    // The first wait finds a frame; then the clock jumps back an hour: the unsigned
    // elapsed time is huge and the run ends at the end of that cycle.
    fakePlatform.incoming.push_back(std::vector<std::uint8_t>(FRAME_SIZE));
    // The hook moves the fake calendar back an hour right after the first request, while that
    // cycle is still running.
    fakePlatform.onSend = [](const FakeDatagram &) {
        if (fakePlatform.sent.size() == 1)
            fakePlatform.calendarSeconds -= 3600;
    };
    runPlayerToEnd(Argv({"127.0.0.1"}));
    // The run does one normal cycle, and then its final request, which carries key byte 0x54.
    ASSERT_EQ(fakePlatform.sent.size(), 2u);  // one cycle, then the last request
    EXPECT_EQ(fakePlatform.sent.back().bytes[6], 0x54);
}

} // namespace
