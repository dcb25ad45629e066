// hostile_test.cpp -- the ace on the fullest and most hostile frames that can be built: it
// plays every one of them through, its keys its own and its tables within their sizes
//
// One cycle's work is bounded by the sizes of what a frame can show (27 rocks, the saucer,
// 6 shots), the frames the aim looks ahead (ACE_PATH_FRAMES) and the turns it tries; these
// frames fill every one of those, with sights that fit no track (every track new each
// frame, as unsure as a track can be) or fit many.  The time of such a cycle is measured
// by the benchmark BM_Ace_CycleHostile, not here.
#include "ace/ace.h"
#include "game/game.h"
#include "support/case_id.h"
#include "support/dvg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using ace::AcePlayer, ace::SCENE_MAX_ROCKS, ace::SCENE_MAX_SHOTS;

namespace {

constexpr int FRAMES = 300;
constexpr int ACE_KEYS = KEY_HYPERSPACE | KEY_FIRE | KEY_THRUST | KEY_RIGHT | KEY_LEFT;

enum class Field {
    Scattered,      // every rock somewhere new each frame: no track lives
    Swarm,          // every rock at full speed on a course through the ship
    OnePlace,       // every rock and shot drawn on one spot
    SkippedFrames,  // a full moving field, frame numbers jumping
};

struct HostileCase {
    const char *id;
    Field field;
};

using case_print::PrintTo;

const HostileCase HOSTILE_CASES[] = {
    {"scattered", Field::Scattered},
    {"swarm_through_the_ship", Field::Swarm},
    {"all_on_one_place", Field::OnePlace},
    {"skipped_frames", Field::SkippedFrames},
};

// A small, fixed pseudo-random sequence: the same frames every run.
struct Lcg {
    std::uint32_t s;
    int next(int n)
    {
        s = s * 1664525u + 1013904223u;
        return static_cast<int>((s >> 8) % static_cast<std::uint32_t>(n));
    }
};

DisplayList hostileFrame(Field field, int f, int number, Lcg &rng)
{
    DisplayList l;
    l.frameNumber(number);
    // The ship at the centre facing a direction that turns, as the game draws it.
    int nx, ny;
    game::shipFacing((3 * f) & 255, &nx, &ny);
    l.labs(524, 524, 14).vctr(9, 0, 0, 0).vctr(6, 8 * nx, 8 * ny, 12).vctr(6, -8 * nx - 40, -8 * ny + 40, 12);
    l.ufo(field == Field::OnePlace ? 524 : (8 * f) % 1024, 600, 14);
    for (int i = 0; i < SCENE_MAX_ROCKS; ++i) {
        int x = 0, y = 0, scale = i % 3 == 0 ? 0 : i % 3 == 1 ? 15 : 14;
        switch (field) {
        case Field::Scattered:
            x = rng.next(1024);
            y = 128 + rng.next(768);
            break;
        case Field::Swarm:
        case Field::SkippedFrames: {
            // Rock i on a line through the ship at 31 eighths a frame per axis.
            int sx = i % 2 == 0 ? 31 : -31, sy = i % 4 < 2 ? 31 : -31;
            x = ((524 * 8 + sx * (f - 40 - 3 * i)) / 8 % 1024 + 1024) % 1024;
            y = 128 + ((396 * 8 + sy * (f - 40 - 3 * i)) / 8 % 768 + 768) % 768;
            break;
        }
        case Field::OnePlace:
            x = 524;
            y = 524;
            break;
        }
        l.asteroid(x, y, scale, 1 + i % 4);
    }
    for (int i = 0; i < SCENE_MAX_SHOTS; ++i) {
        if (field == Field::OnePlace)
            l.shot(524, 524);
        else
            l.shot((524 + 40 * (i - 3) + 7 * f) % 1024, 128 + (396 + 13 * i + 5 * f) % 768);
    }
    return l.halt();
}

class AceHostile : public testing::TestWithParam<HostileCase> {};

TEST_P(AceHostile, PlaysEveryFrameThroughWithinItsSizes)
{
    const HostileCase &c = GetParam();
    auto a = std::make_unique<AcePlayer>();
    Lcg rng{12345};
    int number = 0;
    for (int f = 0; f < FRAMES; ++f) {
        number += c.field == Field::SkippedFrames ? 1 + rng.next(5) : 1;
        DisplayList l = hostileFrame(c.field, f, number & 255, rng);
        int keys = a->play(l.data(), DVG_FRAME_SIZE);
        ASSERT_EQ(keys & ~ACE_KEYS, 0) << "frame " << f;
        const ace::AceTracks &t = a->tracks();
        ASSERT_LE(t.rockCount, SCENE_MAX_ROCKS);
        ASSERT_LE(t.shotCount, SCENE_MAX_SHOTS);
        ASSERT_TRUE(t.shipX >= 0 && t.shipX < game::WORLD_W && t.shipY >= 0 && t.shipY < game::WORLD_H);
    }
    EXPECT_EQ(a->counts().frames, FRAMES);
    EXPECT_EQ(a->counts().badFrames, 0);
}

INSTANTIATE_TEST_SUITE_P(Fields, AceHostile, testing::ValuesIn(HOSTILE_CASES), caseId);

} // namespace
