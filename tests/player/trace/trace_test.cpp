// trace_test.cpp -- the trace file's hex dump and tagged messages
#include "run/run.h"
#include "support/test_support.h"
#include "trace/trace.h"
#include "support/case_id.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The text of a dump split at its "\r\n" pairs: [0] is empty, [1] the heading, then the
// hex lines, and a last empty piece after the closing "\r\n".
std::vector<std::string> dumpPieces(const std::string &text)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // Each "\r\n" closes a piece and the search resumes just past the pair, so two adjacent pairs
    // yield an empty piece between them.
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        pieces.push_back(text.substr(start, at - start));
    // Whatever follows the last pair is kept too, even when it is empty; for a dump that ends in
    // "\r\n", this gives the hexLines + 3 count checked below.
    pieces.push_back(text.substr(start));
    return pieces;
}

TEST(Errdmp, OneFullLineHasEveryColumnInPlace)
{
    TraceCapture trace(TRACE_DUMP_HEX);
    const unsigned char data[16] = {0x20, 0x7F, 0x21, 0xF6, 'A', 'B', 'C', 'D',
                                    'E',  'F',  'G',  'H',  'I', 'J', 'K', 'L'};
    errdmp("Frame 1", data, 16);
    // A hex line is 79 columns: 7 for "<0000> ", 39 for eight groups of four digits, 4 blanks, 16
    // characters and 13 blanks of padding. The bytes 0x20 and 0x7F show as dots, while 0x21 and
    // 0xF6 show as themselves.
    std::string line = "<0000> 207F 21F6 4142 4344 4546 4748 494A 4B4C    ..!\xF6" "ABCDEFGHIJKL" +
                       std::string(13, ' ');
    ASSERT_EQ(line.size(), 79u);
    // The heading piece starts with its own "\n" before the quoted title.
    EXPECT_EQ(trace.text(), "\r\n\n'Frame 1':\r\n" + line + "\r\n");
}

struct DumpCase {
    const char *id;
    int flags;
    const char *title;
    bool nullData;
    int length;
    std::string heading;      // second piece; unused when nothing is written
    int hexLines;             // -1: nothing at all is written
    std::string lastLine;     // the last hex line, when there is one
};

// Brings a short final hex line up to the 79 columns that every hex line has.
std::string padded(std::string s) { return s + std::string(79 - s.size(), ' '); }

class DumpTable : public ::testing::TestWithParam<DumpCase> {};

TEST_P(DumpTable, WritesHeadingLinesAndEnd)
{
    const DumpCase &c = GetParam();
    std::vector<unsigned char> data(5000);
    // Byte i holds i mod 256, so the line at offset 0x7F0 of the long case reads F0 to FF.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i);
    TraceCapture trace(c.flags);
    errdmp(c.title, c.nullData ? nullptr : data.data(), c.length);
    std::string text = trace.text();
    // A hexLines of -1 stands for a capture that stays completely empty.
    if (c.hexLines < 0) {
        EXPECT_EQ(text, "");
        return;
    }
    std::vector<std::string> pieces = dumpPieces(text);
    // The pieces are the leading empty one, the heading, the hex lines and the trailing empty one.
    ASSERT_EQ(pieces.size(), static_cast<size_t>(c.hexLines) + 3) << text;
    EXPECT_EQ(pieces[0], "");
    EXPECT_EQ(pieces[1], c.heading);
    for (int i = 0; i < c.hexLines; ++i) {
        EXPECT_EQ(pieces[2 + i].size(), 79u);
    }
    if (c.hexLines > 0) {
        // The last hex line sits at index hexLines + 1, just before the trailing empty piece.
        EXPECT_EQ(pieces[1 + c.hexLines], c.lastLine);
    }
    EXPECT_EQ(pieces.back(), "");
}

// Expected line counts: 17 bytes give two lines, with the second holding only 0x10. 5000 bytes
// stop at 2048, which is 128 lines. Null data of length 100 gives three lines ending at offset
// 0x24, so the length does not decide the count.
INSTANTIATE_TEST_SUITE_P(
    Errdmp, DumpTable,
    ::testing::Values(
        DumpCase{"seventeen_bytes", 1, "t", false, 17, "\n't':", 2, padded("<0010> 10" + std::string(41, ' ') + ".")},
        DumpCase{"five_thousand_bytes_cut_to_2048", 1, "t", false, 5000, "\n't':", 128,
                 padded("<07F0> F0F1 F2F3 F4F5 F6F7 F8F9 FAFB FCFD FEFF    \xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF")},
        DumpCase{"absent_data_dumps_the_error_text", 1, "t", true, 100, "\n't':", 3,
                 padded("<0020> 656E 2021" + std::string(34, ' ') + "en.!")},
        DumpCase{"absent_title", 1, nullptr, false, 1, "\n'(null)':", 1, padded("<0000> 00" + std::string(41, ' ') + ".")},
        DumpCase{"no_hex_bit_heading_only", 4, "Frame 7 t= 1,  2", false, 64, "\n'Frame 7 t= 1,  2':", 0, ""},
        DumpCase{"zero_length_writes_nothing", 1, "t", false, 0, "", -1, ""},
        DumpCase{"negative_length_writes_nothing", 1, "t", false, -5, "", -1, ""}),
    caseId);

// Without a trace file a dump goes nowhere: not to the console, not to standard output
// or error, even with every dump flag set.
TEST(Errdmp, NothingWithoutATraceFile)
{
    // Cleared before and after so that no trace file is open here and later tests start from the
    // same state.
    resetEverything();
    std::string console = scratchPath("errdmp-console");
    consoleOut = std::fopen(console.c_str(), "wb");
    ASSERT_NE(consoleOut, nullptr);
    traceFlags = TRACE_DUMP_HEX | TRACE_FRAME_DUMP;
    const unsigned char data[4] = {1, 2, 3, 4};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    errdmp("t", data, 4);
    errdmp("null data", nullptr, 4);
    // Flushing every stream pushes anything buffered into the captures and the file before they
    // are read.
    std::fflush(nullptr);
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    std::fclose(consoleOut);
    resetEverything();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(readFile(console), "");
}

TEST(TraceMessage, TagBlankMessageAndLineEnd)
{
    TraceCapture trace(0);
    traceMessage("SYSMSG", "WSAStartup rc=0");
    traceMessage("AST_SOCKET_READ", "Fehler 10040 bei recvfrom().\n");
    // The tag and the text are joined by a blank, and a "\n" is always appended, so a text already
    // ending in one ends in two.
    EXPECT_EQ(trace.text(), "SYSMSG WSAStartup rc=0\nAST_SOCKET_READ Fehler 10040 bei recvfrom().\n\n");
}

TEST(TraceMessage, FormattedTextIsCutToTheMessageBuffer)
{
    TraceCapture trace(0);
    std::string longName(300, 'n');
    traceMessagef("SYSMSG", "%s: System has Socket Version %d.%d", longName.c_str(), 2, 2);
    // The 300 characters are cut to TRACE_MESSAGE_SIZE - 1, and the rest of the format never
    // appears.
    EXPECT_EQ(trace.text(), "SYSMSG " + std::string(TRACE_MESSAGE_SIZE - 1, 'n') + "\n");
}

} // namespace
