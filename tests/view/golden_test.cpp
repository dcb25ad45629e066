// golden_test.cpp -- one frame's picture compared with the SVG kept in tests/data
//
// The picture is frame 30 of the demo run (tests/view/view_frames.cpp) with the game
// server's shapes and the player's overlays.  When the test fails it writes the new
// picture into the test's working directory (build/tests) and names it.  Replacing the golden file is a
// deliberate step, never done by a test: look at the new picture, and only when the
// change is meant, copy it over tests/data/view_frame_30.svg and commit it with the
// change that caused it.
#include "display/shapes.h"
#include "view/svg.h"
#include "support/view_frames.h"
#include "view/viewer.h"

#include "support/test_support.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using display::RecordedRun, display::gameShapes;
using view::ViewOptions, view::frameScene, view::sceneToSvg;

namespace {

constexpr int GOLDEN_FRAME = 30;

TEST(GoldenPicture, FrameThirtyOfTheDemoRun)
{
    RecordedRun run{true, 0, "recording", demoRun(60)};
    ViewOptions options;
    std::string svg = sceneToSvg(frameScene(run, gameShapes(), GOLDEN_FRAME, options));
    std::string golden = readFile(std::string(TEST_DATA_DIR) + "/view_frame_30.svg");
    if (svg != golden) {
        std::string actual = std::filesystem::absolute("view_frame_30.actual.svg").string();
        std::ofstream(actual, std::ios::binary) << svg;
        FAIL() << "frame " << GOLDEN_FRAME << " no longer draws as tests/data/view_frame_30.svg;\n"
               << "the new picture is " << actual << "\n"
               << "if the change is meant: cp " << actual << " tests/data/view_frame_30.svg";
    }
}

} // namespace
