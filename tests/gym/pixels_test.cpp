// pixels_test.cpp -- lib/gym's pixels observation against the viewer's walk drawn line by line
//
// The reference is the first way the package drew a frame: display::drawDisplayList, each
// call expanded by display::expandCall through the game's shapes, every line sampled into
// the image.  gym::observePixels walks once, keeps shapes and groups it has drawn, and
// must give the same bytes, for game frames and for junk alike, at any image size.
#include "display/picture.h"
#include "display/shapes.h"
#include "game/game.h"
#include "game/rng.h"
#include "gym/actions.h"
#include "gym/observe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using display::Call, display::Picture, display::Segment, display::SubroutineShapes;
using game::Game, game::Rng, game::gameDraw, game::gameInit, game::gameStep, game::rngNext, game::rngSeeded;

namespace {

// The image as the viewer's walk gives it, one line at a time.
std::vector<std::uint8_t> referencePixels(const unsigned char *frame, int height, int width)
{
    static const SubroutineShapes shapes = display::gameShapes();
    Picture picture;
    std::vector<Segment> lines;
    display::drawDisplayList(frame, shapes, picture);
    for (const Call &call : picture.calls)
        display::expandCall(call, shapes, lines);
    lines.insert(lines.end(), picture.segments.begin(), picture.segments.end());
    std::vector<std::uint8_t> out(static_cast<std::size_t>(height) * width, 0);
    double perX = static_cast<double>(width) / 1024, perY = static_cast<double>(height) / 768;
    auto plot = [&](double col, double row, std::uint8_t grey) {
        if (!(col >= 0 && row >= 0 && col < width && row < height))
            return;
        std::uint8_t &p = out[static_cast<std::size_t>(static_cast<int>(row) * width + static_cast<int>(col))];
        p = std::max(p, grey);
    };
    for (const Segment &s : lines) {
        double c0 = s.x0 * perX, r0 = (895 - s.y0) * perY;
        double dc = (s.x1 - s.x0) * perX, dr = (s.y0 - s.y1) * perY;
        std::uint8_t grey = static_cast<std::uint8_t>(std::min(s.brightness, 15) * 17);
        double longer = std::max(std::fabs(dc), std::fabs(dr));
        if (longer < 1.0) {
            plot(c0 + dc * 0.5, r0 + dr * 0.5, grey);
            continue;
        }
        int steps = static_cast<int>(std::min(std::ceil(longer), 2.0 * gym::PIXELS_MAX_SIZE));
        double sc = dc / steps, sr = dr / steps;
        for (int i = 0; i <= steps; ++i)
            plot(c0 + sc * i, r0 + sr * i, grey);
    }
    return out;
}

struct PixelsCase {
    const char *id;
    int height, width;
    std::uint32_t seed;
    int frames;       // of a game under random keys
    int junkWords;    // words of each frame overwritten at random (0: the game's frames)
};

const PixelsCase PIXELS_CASES[] = {
    {"game_84x84", 84, 84, 3, 3000, 0},
    {"game_96x128", 96, 128, 4, 1500, 0},
    {"game_210x160", 210, 160, 5, 800, 0},
    {"game_1x1", 1, 1, 6, 800, 0},
    {"game_7x5", 7, 5, 7, 800, 0},
    {"game_1024x1024", 1024, 1024, 8, 60, 0},
    {"junk_84x84", 84, 84, 9, 1500, 8},
    {"junk_333x50", 333, 50, 10, 600, 40},
    {"all_junk_84x84", 84, 84, 11, 600, 513},
};

class PixelsTest : public testing::TestWithParam<PixelsCase> {};

TEST_P(PixelsTest, TheSameBytesAsTheViewersWalk)
{
    const PixelsCase &c = GetParam();
    Game g;
    gameInit(g, c.seed);
    Rng keys = rngSeeded(c.seed), junk = rngSeeded(c.seed + 1000);
    unsigned char frame[FRAME_SIZE];
    std::vector<std::uint8_t> got(static_cast<std::size_t>(c.height) * c.width);
    for (int f = 0; f < c.frames; ++f) {
        gameStep(g, gym::actionKeys(static_cast<int>(rngNext(keys) % gym::ACTION_COUNT), false));
        gameDraw(g, frame);
        for (int k = 0; k < c.junkWords; ++k) {
            int at = static_cast<int>(rngNext(junk) % (FRAME_SIZE / 2));
            frame[2 * at] = static_cast<unsigned char>(rngNext(junk));
            frame[2 * at + 1] = static_cast<unsigned char>(rngNext(junk));
        }
        gym::observePixels(frame, c.height, c.width, got.data());
        ASSERT_EQ(got, referencePixels(frame, c.height, c.width)) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Pixels, PixelsTest, testing::ValuesIn(PIXELS_CASES),
                         [](const testing::TestParamInfo<PixelsCase> &info) { return std::string(info.param.id); });

} // namespace
