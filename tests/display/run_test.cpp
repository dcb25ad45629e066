// run_test.cpp -- reading server recordings and player trace files
#include "display/run.h"
#include "support/view_frames.h"

#include "cycle/cycle.h"
#include "link/link.h"
#include "mainloop/mainloop.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "support/test_support.h"
#include "trace/trace.h"
#include "support/case_id.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

using display::RecordedRun, display::RunFrame, display::parsePlayerTrace, display::parseRecording,
      display::readRun;

namespace {

using case_print::PrintTo;

// Tests the readers of recorded runs: parseRecording for the server's binary recordings,
// parsePlayerTrace for the text trace the player writes, and readRun, which opens a file and
// reports its kind. Recording tests build bytes from RunFrames with recordingBytes and read them
// back, or damage those bytes to check which damage is accepted and which is refused. Trace tests
// capture the player's trace output inside a TraceCapture, either writing each cycle by hand
// through traceCycle or letting playFrame write it. They then compare each frame's packet up to
// its HALT and the keys sent before it. The fixtures call resetEverything before and after each
// test, because the trace is written through globals such as AstKeys, requestPacket, framePacket
// and traceFile.
RunFrame statusFrame(int keys, int events, int game, std::uint32_t score, int ships, int wave, std::uint32_t index)
{
    RunFrame f = frameOf(DisplayList().asteroid(400, 480, 0, 1).halt());
    f.keys = keys;
    f.events = events;
    f.game = game;
    f.score = score;
    f.ships = ships;
    f.wave = wave;
    f.index = index;
    return f;
}

TEST(RecordingReader, ReadsEveryFieldOfEveryRecord)
{
    // The second frame's game, score and index need more than one byte, so the reader's byte order
    // for those fields is checked as well.
    std::vector<RunFrame> frames = {statusFrame(0x52, 0x11, 1, 12345, 3, 2, 7),
                                    statusFrame(0x40, 0x08, 258, 0x01020304, 5, 11, 0x0A0B0C0D)};
    RecordedRun run;
    std::string error;
    ASSERT_TRUE(parseRecording(recordingBytes(frames, 0xDEADBEEF), run, error)) << error;
    EXPECT_TRUE(run.hasStatus);
    EXPECT_EQ(run.seed, 0xDEADBEEFu);
    ASSERT_EQ(run.frames.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const RunFrame &want = frames[i], &got = run.frames[i];
        EXPECT_EQ(got.keys, want.keys);
        EXPECT_EQ(got.events, want.events);
        EXPECT_EQ(got.game, want.game);
        EXPECT_EQ(got.score, want.score);
        EXPECT_EQ(got.ships, want.ships);
        EXPECT_EQ(got.wave, want.wave);
        EXPECT_EQ(got.index, want.index);
        EXPECT_EQ(got.packet, want.packet);
    }
}

struct BadRecording {
    const char *id;
    std::string bytes;
    std::size_t frames;       // frames read when it is accepted
    const char *error;        // part of the message when it is refused
};

class RecordingShapes : public ::testing::TestWithParam<BadRecording> {};

TEST_P(RecordingShapes, AcceptsOrRefuses)
{
    const BadRecording &c = GetParam();
    RecordedRun run;
    std::string error;
    bool ok = parseRecording(c.bytes, run, error);
    // A null error marks a case the reader must accept; the frame count is then the number of
    // whole records it kept.
    if (c.error == nullptr) {
        ASSERT_TRUE(ok) << error;
        EXPECT_EQ(run.frames.size(), c.frames);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// Two frames with indexes 0 and 1 under seed 1: the whole-file case, and the base of every damaged
// case below.
std::string twoFrames() { return recordingBytes({statusFrame(0x40, 0, 1, 0, 3, 1, 0), statusFrame(0x40, 0, 1, 0, 3, 1, 1)}, 1); }

// Dropping the last byte leaves an incomplete second record, which is dropped while the first is
// kept. The first 16 bytes alone still read as a run with no frames. Byte 12 is overwritten with
// 0x13, and the reader refuses that value with a "records of" message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordingShapes,
    ::testing::Values(BadRecording{"whole", twoFrames(), 2, nullptr},
                      BadRecording{"cut_last_record", twoFrames().substr(0, twoFrames().size() - 1), 1, nullptr},
                      BadRecording{"header_only", twoFrames().substr(0, 16), 0, nullptr},
                      BadRecording{"wrong_magic", "ASTREC2\n" + twoFrames().substr(8), 0, "not a recording"},
                      BadRecording{"short_header", "ASTREC1\n", 0, "not a recording"},
                      BadRecording{"record_size", twoFrames().replace(12, 1, 1, '\x13'), 0, "records of"}),
    caseId);

// --- player traces -------------------------------------------------------------------

// Writes what the player writes for one cycle with -T=31: the sent-keys line of the
// request, a listing line, and the frame dump at the HALT (errdmp, as the decoder calls it).
void traceCycle(int keys, const RunFrame &frame, int haltWord)
{
    // sendRequest writes the sent-keys line from AstKeys, so the keys must be set before the call.
    AstKeys = keys;
    sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
    std::fprintf(traceFile, "\n%03X %04X      HALT ", haltWord, 0xB000);
    char title[64];
    // packet[1024] is the frame's index byte; the reader takes it back as RunFrame::index. The
    // time values 7 and 321 are fixed.
    std::snprintf(title, sizeof title, "Frame %d t=%2d,%3d", frame.packet[1024], 7, 321);
    // The dump length rounds the bytes up to a multiple of 16. HALT word 5 gives 25 & ~15 = 16
    // bytes, which includes the HALT. Word 8 also gives 16 bytes, which ends just before the
    // HALT's bytes 16 and 17.
    errdmp(title, frame.packet.data(), (2 * haltWord + 15) & ~15);
}

int haltWordOf(const RunFrame &f)
{
    // Words are little-endian, so the high byte's top nibble is the opcode. The scan starts at
    // word 1 and falls back to 511 when there is no HALT.
    for (int n = 1; n < 512; ++n)
        if ((f.packet[2 * n + 1] >> 4) == 0xB)
            return n;
    return 511;
}

class TraceReader : public ::testing::Test {
protected:
    // The trace writer leaves state in globals, so everything is reset on both sides of each test.
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

TEST_F(TraceReader, FramesComeFromTheDumpsAndTakeTheKeysSentBeforeThem)
{
    std::vector<RunFrame> frames = demoRun(3);
    std::string text;
    {
        TraceCapture capture(31);
        for (std::size_t i = 0; i < frames.size(); ++i)
            traceCycle(static_cast<int>(i == 1 ? KEY_FIRE | KEY_LEFT : 0), frames[i], haltWordOf(frames[i]));
        // This request has no dump after it, so the reader must not make a fourth frame from it.
        AstKeys = KEY_THRUST | KEY_LEFT;   // the last request of a run: after the last frame
        sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
        text = capture.text();
    }
    RecordedRun run;
    std::string error;
    ASSERT_TRUE(parsePlayerTrace(text, run, error)) << error;
    EXPECT_FALSE(run.hasStatus);
    ASSERT_EQ(run.frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        int halt = haltWordOf(frames[i]);
        // A key byte read back carries 0x40 even with no keys pressed, so fire with left reads as
        // 0x52.
        EXPECT_EQ(run.frames[i].keys, i == 1 ? 0x52 : 0x40);
        EXPECT_EQ(run.frames[i].index, frames[i].packet[1024]);
        EXPECT_EQ(run.frames[i].packet[1024], frames[i].packet[1024]);
        // The list up to and with its HALT is the frame's; nothing after it is drawn.
        EXPECT_EQ(0, std::memcmp(run.frames[i].packet.data(), frames[i].packet.data(), 2 * halt + 2));
        EXPECT_EQ(run.frames[i].packet[2 * halt + 1] >> 4, 0xB);
    }
}

struct CutDump {
    const char *id;
    int haltWord;        // where the HALT stands
};

class TraceDumpCuts : public ::testing::TestWithParam<CutDump> {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

// A dump stops at the next 16-byte boundary: a HALT that starts one is left out of it,
// and the reader puts one back; nothing past the dump is made up.
TEST_P(TraceDumpCuts, EndsTheListWhereTheDumpEnds)
{
    const CutDump &c = GetParam();
    DisplayList list;
    // Words 1 up to haltWord - 1 are short vectors, the HALT stands at haltWord, and words up to
    // 39 follow it.
    for (int n = 1; n < c.haltWord; ++n)
        list.svec(0, 1, 1, 7);
    list.halt();
    for (int n = c.haltWord + 1; n < 40; ++n)
        list.svec(0, 2, 2, 15);   // never drawn: after the HALT
    std::string text;
    {
        TraceCapture capture(31);
        traceCycle(0, frameOf(list), c.haltWord);
        text = capture.text();
    }
    RecordedRun run;
    std::string error;
    ASSERT_TRUE(parsePlayerTrace(text, run, error)) << error;
    ASSERT_EQ(run.frames.size(), 1u);
    const auto &p = run.frames[0].packet;
    EXPECT_EQ(p[2 * c.haltWord + 1] >> 4, 0xB) << "a HALT at word " << c.haltWord;
    // Words covered by the dump: for HALT words 1, 5 and 8 that is 8 words, and for word 15 it is
    // 16.
    int dumpedWords = ((2 * c.haltWord + 15) & ~15) / 2;
    // The reader writes a HALT into the first word after the dump. When the dumped HALT was left
    // out, this puts it back at its own place.
    EXPECT_EQ(p[2 * dumpedWords] | p[2 * dumpedWords + 1] << 8, 0xB000) << "the list ends after the dump";
    for (int n = dumpedWords + 1; n < 512; ++n)
        ASSERT_EQ(p[2 * n] | p[2 * n + 1] << 8, 0) << "word " << n << " was not in the dump";
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceDumpCuts,
                         ::testing::Values(CutDump{"halt_inside_dump", 5}, CutDump{"halt_on_boundary", 8},
                                           CutDump{"halt_last_of_line", 15}, CutDump{"halt_at_word_1", 1}),
                         caseId);

// The player itself writes the trace: request lines, the listing, collision lines and
// the frame dumps of its decoder, all interleaved as in play.
TEST_F(TraceReader, ReadsTheFramesThePlayerDumped)
{
    std::vector<RunFrame> frames = demoRun(12);
    std::vector<int> sent;
    std::string text;
    {
        TraceCapture capture(31);
        for (const RunFrame &f : frames) {
            sendRequest(gameSocket, requestPacket, REQUEST_SIZE);
            // Byte 6 of the request is the key byte sent; each frame read must carry the byte sent
            // just before it.
            sent.push_back(requestPacket[6]);
            std::memcpy(framePacket, f.packet.data(), FRAME_SIZE);
            // playFrame decodes the packet and writes its own listing, collision lines and dump
            // into the same trace.
            playFrame(framePacket);
        }
        text = capture.text();
    }
    RecordedRun run;
    std::string error;
    ASSERT_TRUE(parsePlayerTrace(text, run, error)) << error;
    ASSERT_EQ(run.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        int halt = haltWordOf(frames[i]);
        EXPECT_EQ(0, std::memcmp(run.frames[i].packet.data(), frames[i].packet.data(), 2 * halt + 2));
        EXPECT_EQ(run.frames[i].packet[1024], frames[i].packet[1024]);
        EXPECT_EQ(run.frames[i].keys, sent[i]);
    }
}

TEST_F(TraceReader, WindowsLineEndsReadTheSame)
{
    std::vector<RunFrame> frames = demoRun(1);
    std::string text;
    {
        TraceCapture capture(31);
        traceCycle(KEY_HYPERSPACE, frames[0], haltWordOf(frames[0]));
        text = capture.text();
    }
    std::string windows;
    // Each LF becomes CRLF; the reader must give the same packet from both texts.
    for (char c : text)
        windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    RecordedRun a, b;
    std::string error;
    ASSERT_TRUE(parsePlayerTrace(text, a, error)) << error;
    ASSERT_TRUE(parsePlayerTrace(windows, b, error)) << error;
    ASSERT_EQ(b.frames.size(), 1u);
    EXPECT_EQ(a.frames[0].packet, b.frames[0].packet);
    // Hyperspace alone reads as 0x41, the 0x40 bit plus its key.
    EXPECT_EQ(b.frames[0].keys, 0x41);
}

TEST_F(TraceReader, DumpsWithoutHexLinesAreRefusedWithAHint)
{
    std::vector<RunFrame> frames = demoRun(1);
    std::string text;
    {
        // Without TRACE_DUMP_HEX the dumps carry no hex lines, and the error must point the user
        // at -T=31.
        TraceCapture capture(TRACE_FRAME_DUMP | TRACE_KEYS);   // no TRACE_DUMP_HEX
        traceCycle(0, frames[0], haltWordOf(frames[0]));
        text = capture.text();
    }
    RecordedRun run;
    std::string error;
    EXPECT_FALSE(parsePlayerTrace(text, run, error));
    EXPECT_NE(error.find("-T=31"), std::string::npos) << error;
}

TEST(RunReader, TellsRecordingsFromTraces)
{
    std::string path = scratchPath("run.rec");
    {
        std::FILE *f = std::fopen(path.c_str(), "wb");
        // readRun decides by the file's content, so a recording written here must come back with
        // kind "recording".
        std::string bytes = recordingBytes(demoRun(2), 5);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    RecordedRun run;
    std::string error;
    ASSERT_TRUE(readRun(path, run, error)) << error;
    EXPECT_EQ(run.kind, "recording");
    EXPECT_EQ(run.frames.size(), 2u);
    // A path that does not exist fails with a "cannot read" message instead of an empty run.
    EXPECT_FALSE(readRun(path + ".missing", run, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

} // namespace
