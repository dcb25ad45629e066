// view_e2e_test.cpp -- asteroids-view as a program: pages, pictures, errors, and the
// trace file of a real player run as its input
#include "support/frame_source.h"
#include "support/process.h"
#include "support/view_frames.h"
#include "support/case_id.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <regex>

using display::RunFrame;

namespace {

using case_print::PrintTo;

// exitCode is the program's exit status; console is what it wrote to standard error.
struct ViewRun {
    int exitCode;
    std::string console;
};

// VIEW_PROGRAM is put before the arguments. Standard output goes to dir/out and standard error to
// dir/err, and the error file is read back after the wait.
ViewRun runView(const std::string &dir, const std::vector<std::string> &args)
{
    std::vector<std::string> argv{VIEW_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    ChildProcess view(argv, dir + "/out", dir + "/err");
    int code = view.wait(120);
    return {code, readFile(dir + "/err")};
}

// The recording uses seed 1979, like the demo_recording program. The temporary stream is closed at
// the end of the statement, so the file is complete before the path is returned.
std::string demoRecording(const std::string &dir, int frames)
{
    std::string path = dir + "/demo.rec";
    std::ofstream(path, std::ios::binary) << recordingBytes(demoRun(frames), 1979);
    return path;
}

// Width and height from a PNG's IHDR chunk.
std::pair<int, int> pngSize(const std::string &png)
{
    auto be32 = [&](std::size_t at) {
        return static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
               static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]);
    };
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return {0, 0};
    return {be32(16), be32(20)};
}

struct CliCase {
    const char *id;
    std::vector<std::string> args;   // after the demo recording's path; @ is the test's directory
    int exitCode;
    const char *console;             // a regular expression the standard error must match
    const char *file;                // a file the run must leave in the directory, or null
};

class ViewProgram : public ::testing::TestWithParam<CliCase> {};

TEST_P(ViewProgram, MakesWhatItIsAskedFor)
{
    const CliCase &c = GetParam();
    std::string dir = freshTestDir(std::string("view-") + c.id);
    std::vector<std::string> args{demoRecording(dir, 60)};
    for (const std::string &a : c.args)
        args.push_back(a[0] == '@' ? dir + a.substr(1) : a);
    ViewRun run = runView(dir, args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.console;
    // regex_search accepts a match anywhere in the console text.
    EXPECT_TRUE(std::regex_search(run.console, std::regex(c.console))) << run.console;
    if (c.file != nullptr) {
        EXPECT_FALSE(readFile(dir + "/" + c.file).empty()) << c.file;
    }
}

// In these cases, argument errors exit with 2 and a range or frame the run does not have exits
// with 1. Without -o the output is named after the recording: demo.rec.html, or demo.rec-7.svg for
// a frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewProgram,
    ::testing::Values(
        CliCase{"page_of_the_whole_run", {}, 0, "frames 0\\.\\.59 of 60, .* MB: .*demo\\.rec\\.html", "demo.rec.html"},
        CliCase{"page_of_a_range", {"--from", "10", "--count", "5", "-o", "@/part.html"}, 0, "frames 10\\.\\.14 of 60",
                "part.html"},
        CliCase{"range_past_the_end", {"--from", "60"}, 1, "no frames in the range", nullptr},
        CliCase{"svg_of_a_frame", {"--svg", "7"}, 0, "frame 7: .*demo\\.rec-7\\.svg", "demo.rec-7.svg"},
        CliCase{"png_of_a_frame", {"--png", "7", "-o", "@/f.png"}, 0, "frame 7: .*f\\.png", "f.png"},
        CliCase{"frame_past_the_end", {"--svg", "60"}, 1, "frame 60 is past the run's last frame", nullptr},
        CliCase{"svg_and_png_at_once", {"--svg", "1", "--png", "1"}, 2, "excludes", nullptr},
        CliCase{"count_of_nothing", {"--count", "0"}, 2, "count", nullptr},
        CliCase{"svg_without_two_layers", {"--svg", "7", "--hide", "paths", "--hide", "keys", "-o", "@/h.svg"}, 0,
                "frame 7: .*h\\.svg", "h.svg"},
        CliCase{"hide_an_unknown_layer", {"--svg", "7", "--hide", "rocks"}, 2, "--hide: rocks not in .*vectors", nullptr}),
    caseId);

TEST(ViewProgramFiles, RefusesWhatItCannotRead)
{
    std::string dir = freshTestDir("view-unreadable");
    // A missing file and a text file with no frames both exit with 1; for the text file the
    // message mentions -T=31, the option that makes a trace the viewer can read.
    ViewRun missing = runView(dir, {dir + "/nothing.rec"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.console.find("cannot read"), std::string::npos) << missing.console;
    std::ofstream(dir + "/text.txt") << "no frames here\n";
    ViewRun text = runView(dir, {dir + "/text.txt"});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_NE(text.console.find("-T=31"), std::string::npos) << text.console;
}

TEST(ViewProgramFiles, PictureOfTheGoldenFrameIsTheGoldenPicture)
{
    std::string dir = freshTestDir("view-golden");
    // The command line's SVG of frame 30 must equal, byte for byte, the golden file that
    // GoldenPicture compares in-process.
    ViewRun run = runView(dir, {demoRecording(dir, 60), "--svg", "30", "-o", dir + "/30.svg"});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    EXPECT_EQ(readFile(dir + "/30.svg"), readFile(std::string(TEST_DATA_DIR) + "/view_frame_30.svg"));
    // This reuses the demo.rec written for the SVG; --size 256 must give a 256 by 256 PNG.
    ViewRun png = runView(dir, {dir + "/demo.rec", "--png", "30", "--size", "256", "-o", dir + "/30.png"});
    ASSERT_EQ(png.exitCode, 0) << png.console;
    EXPECT_EQ(pngSize(readFile(dir + "/30.png")), std::make_pair(256, 256));
}

// The real player plays the demo frames with -T=31; the viewer reads its trace file.
TEST(ViewProgramFiles, ReadsTheTraceOfARealPlayerRun)
{
    constexpr int FRAMES = 80;
    std::vector<RunFrame> demo = demoRun(FRAMES);
    // The source serves demo frame n as the n-th packet; from FRAMES on it returns empty packets.
    FrameSource source([&](int n, const std::vector<std::uint8_t> &) {
        if (n >= FRAMES)
            return std::vector<std::uint8_t>{};   // then silence until the run's time is up
        return std::vector<std::uint8_t>(demo[static_cast<std::size_t>(n)].packet.begin(),
                                         demo[static_cast<std::size_t>(n)].packet.end());
    });
    std::string dir = freshTestDir("view-trace");
    // -F names the trace file and -T=31 selects what the trace records.
    ChildProcess player({PLAYER_FASTCLOCK, source.address(), "-F=" + dir + "/trace.txt", "-T=31"}, dir + "/pout",
                        dir + "/perr");
    ASSERT_EQ(player.wait(120), 0) << readFile(dir + "/perr");

    ViewRun run = runView(dir, {dir + "/trace.txt", "-o", dir + "/trace.html"});
    ASSERT_EQ(run.exitCode, 0) << run.console;
    std::smatch m;
    // The console reports "frames 0..N of M,"; N must be M - 1, so the page holds the whole trace.
    ASSERT_TRUE(std::regex_search(run.console, m, std::regex("frames 0\\.\\.([0-9]+) of ([0-9]+),"))) << run.console;
    int frames = std::stoi(m[2]);
    EXPECT_EQ(std::stoi(m[1]), frames - 1);
    EXPECT_GE(frames, FRAMES / 2) << "frames dropped while the player was busy are not in its trace";
    EXPECT_LE(frames, FRAMES);
    ViewRun svg = runView(dir, {dir + "/trace.txt", "--svg", "0", "-o", dir + "/0.svg"});
    EXPECT_EQ(svg.exitCode, 0) << svg.console;
    // Frame 0 of the trace must draw a vectors group.
    EXPECT_NE(readFile(dir + "/0.svg").find("<g id=\"vectors\">"), std::string::npos);
}

} // namespace
