// scene_test.cpp -- the ace's reading of a frame: display lists built with the assembler, and
// what readScene() finds in them, from the game's own drawings to lists no game draws
#include "ace/scene.h"
#include "game/game.h"
#include "support/case_id.h"
#include "support/dvg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using ace::Scene, ace::SCENE_MAX_ROCKS, ace::SCENE_MAX_SHOTS, ace::readScene;
using game::Asteroid, game::Game, game::LARGE, game::MEDIUM, game::Phase, game::SMALL, game::gameDraw,
      game::gameInit, game::gameStep, game::shipFacing;

namespace {

// Scale 14 is the scale the ship is drawn at; the cases below also expect an opcode-7 vector at
// this scale to be read as debris.
constexpr int SHIP_SCALE = 14;
// The screen places where the cases draw the score, the reserve ships and the two texts, in the
// list's own units; readScene is expected to read those fields from a labs to these points.
constexpr int SCORE_X = 100, SCORE_Y = 876;
constexpr int RESERVE_X = 160, RESERVE_Y = 852;
constexpr int TEXT_X = 400, PLAYER_TEXT_Y = 728, GAME_OVER_TEXT_Y = 628;

// The ship as the game draws it at scale 14: a blank, a dark move, and the pair of
// opcode-6 vectors of brightness 12, the first ending at the nose (nx, ny) quarter units
// from the centre (opcode 6 at scale 14 draws raw / 8 quarter units).
void drawShip(DisplayList &l, int x, int y, int nx, int ny)
{
    l.labs(x, y, SHIP_SCALE).vctr(9, 0, 0, 0);
    l.vctr(4, 8 * 32, 0, 0).vctr(4, -8 * 32, 0, 0);   // out and back: the dark move sums to 0
    // With the nose at (13, -3), the first opcode-6 vector is raw (104, -24), which reads back as
    // 104 / 8 = 13 and -24 / 8 = -3, because the dark move before it sums to 0.
    l.vctr(6, 8 * nx, 8 * ny, 12).vctr(6, -8 * nx - 40, -8 * ny + 40, 12).vctr(5, 20, -20, 12);
}

// One list case: build writes the display list, check asserts on the Scene read from it, and
// length is the byte count handed to readScene, a full frame unless a case says less.
struct SceneCase {
    const char *id;
    std::function<void(DisplayList &)> build;
    std::function<void(const Scene &)> check;
    int length = DVG_FRAME_SIZE;
};

using case_print::PrintTo;

// The cases are built once, at the first call, and kept, so the reference handed to the
// instantiation stays valid for every test that runs them.
const std::vector<SceneCase> &sceneCases()
{
    static const std::vector<SceneCase> cases = {
        {"empty_list", [](DisplayList &l) { l.halt(); },
         [](const Scene &s) {
             // A list that only halts is still a valid frame with nothing in it.
             EXPECT_TRUE(s.valid);
             EXPECT_EQ(s.rockCount + s.shotCount + s.explosionCount, 0);
             EXPECT_FALSE(s.ship || s.saucer || s.debris);
         }},
        {"rock_sizes_by_scale",
         [](DisplayList &l) { l.asteroid(100, 200, 0, 1).asteroid(300, 400, 15, 2).asteroid(500, 600, 14, 3).halt(); },
         [](const Scene &s) {
             // The labs scale alone sets the size: 0 gives a large rock, 15 a medium and 14 a
             // small, whatever the shape number.
             ASSERT_EQ(s.rockCount, 3);
             EXPECT_EQ(s.rocks[0].size, LARGE);
             EXPECT_EQ(s.rocks[1].size, MEDIUM);
             EXPECT_EQ(s.rocks[2].size, SMALL);
             EXPECT_EQ(s.rocks[2].x, 500);
             EXPECT_EQ(s.rocks[2].y, 600);
         }},
        {"explosions_counted_not_rocks",
         [](DisplayList &l) { l.labs(200, 300, 0).jsrl(ROM_EXPLOSIONS[0]).labs(210, 300, 2).jsrl(ROM_EXPLOSIONS[3]).halt(); },
         [](const Scene &s) {
             // A subroutine call to an explosion picture after a labs counts as an explosion and
             // never as a rock.
             EXPECT_EQ(s.explosionCount, 2);
             EXPECT_EQ(s.rockCount, 0);
         }},
        {"saucer_large", [](DisplayList &l) { l.ufo(20, 700, 15).halt(); },
         [](const Scene &s) {
             // The saucer's scale sets its size: 15 is the large saucer and 14 the small.
             EXPECT_TRUE(s.saucer);
             EXPECT_FALSE(s.saucerSmall);
             EXPECT_EQ(s.saucerX, 20);
             EXPECT_EQ(s.saucerY, 700);
         }},
        {"saucer_small", [](DisplayList &l) { l.ufo(1000, 300, 14).halt(); },
         [](const Scene &s) {
             EXPECT_TRUE(s.saucer);
             EXPECT_TRUE(s.saucerSmall);
         }},
        {"shot_is_a_bright_dot_at_scale_0", [](DisplayList &l) { l.shot(640, 512).labs(10, 10, 0).vctr(0, 0, 0, 7).halt(); },
         [](const Scene &s) {
             ASSERT_EQ(s.shotCount, 1);   // the dim dot is no shot
             EXPECT_EQ(s.shots[0].x, 640);
             EXPECT_EQ(s.shots[0].y, 512);
         }},
        {"ship_and_its_nose", [](DisplayList &l) { drawShip(l, 524, 524, 13, -3); l.halt(); },
         [](const Scene &s) {
             // The nose is read in quarter units from the centre, the same units shipFacing gives.
             ASSERT_TRUE(s.ship);
             EXPECT_EQ(s.shipX, 524);
             EXPECT_EQ(s.shipY, 524);
             EXPECT_EQ(s.noseX, 13);
             EXPECT_EQ(s.noseY, -3);
         }},
        {"debris_is_opcode_7_at_scale_14", [](DisplayList &l) { l.labs(400, 400, SHIP_SCALE).vctr(7, 30, 20, 12).halt(); },
         [](const Scene &s) {
             // An opcode-7 vector at the ship's scale sets debris and leaves the ship unset.
             EXPECT_TRUE(s.debris);
             EXPECT_FALSE(s.ship);
         }},
        {"score_and_reserve_ships",
         [](DisplayList &l) {
             // Digits after the score's labs build the number left to right, ((1 * 10 + 2) * 10 +
             // 3) * 10 + 0 = 1230, and the leading space adds no digit.
             l.labs(SCORE_X, SCORE_Y, 1).jsrl(ROM_CHAR_SPACE).jsrl(ROM_CHAR_DIGITS[1]).jsrl(ROM_CHAR_DIGITS[2])
                 .jsrl(ROM_CHAR_DIGITS[3]).jsrl(ROM_CHAR_DIGITS[0]);
             // Each reserve-ship picture called at the reserve place counts as one ship, so two
             // calls give 2.
             l.labs(RESERVE_X, RESERVE_Y, 0).jsrl(ROM_RESERVE_SHIP).jsrl(ROM_RESERVE_SHIP).halt();
         },
         [](const Scene &s) {
             EXPECT_EQ(s.score, 1230);
             EXPECT_EQ(s.ships, 2);
         }},
        {"player_and_game_over_texts",
         [](DisplayList &l) { l.labs(TEXT_X, PLAYER_TEXT_Y, 1).jsrl(ROM_CHAR_DIGITS[1]).labs(TEXT_X, GAME_OVER_TEXT_Y, 1).halt(); },
         [](const Scene &s) {
             // A labs on the player-text row sets playerText and one on the game-over row sets
             // gameOver; the digit drawn between them is read as neither a rock nor a score.
             EXPECT_TRUE(s.playerText);
             EXPECT_TRUE(s.gameOver);
             EXPECT_EQ(s.rockCount, 0);
         }},
        {"frame_number_from_byte_1024", [](DisplayList &l) { l.frameNumber(201).halt(); },
         [](const Scene &s) { EXPECT_EQ(s.frameNumber, 201); }},
        // Hostile lists: what no game draws must still be read without harm.
        {"short_frame_is_not_read", [](DisplayList &l) { l.asteroid(1, 2, 0, 1).halt(); },
         [](const Scene &s) {
             // A length one byte short of a frame makes the whole list unread, so the rock in it
             // is not counted.
             EXPECT_FALSE(s.valid);
             EXPECT_EQ(s.rockCount, 0);
         },
         DVG_FRAME_SIZE - 1},
        {"no_halt_walks_to_the_end",
         [](DisplayList &l) {
             // With no halt, asteroids fill the list while three more words still fit, so the
             // reader walks to the last word; the rocks beyond SCENE_MAX_ROCKS are dropped.
             while (l.here() + 3 <= DVG_LIST_WORDS)
                 l.asteroid(512, 512, 14, 1);
         },
         [](const Scene &s) {
             EXPECT_TRUE(s.valid);
             EXPECT_EQ(s.rockCount, SCENE_MAX_ROCKS);   // the rest is not kept
         }},
        {"more_shots_than_can_fly",
         [](DisplayList &l) {
             // Twenty shots are drawn, and the count stops at SCENE_MAX_SHOTS.
             for (int i = 0; i < 20; ++i)
                 l.shot(10 * i, 300);
             l.halt();
         },
         [](const Scene &s) { EXPECT_EQ(s.shotCount, SCENE_MAX_SHOTS); }},
        {"labs_in_the_last_word",
         [](DisplayList &l) { l.at(DVG_LIST_WORDS - 1).raw(0xA123); },
         [](const Scene &s) { EXPECT_TRUE(s.valid); }},
        {"long_vector_in_the_last_word",
         [](DisplayList &l) { l.labs(300, 300, SHIP_SCALE).at(DVG_LIST_WORDS - 1).raw(0x6123); },
         [](const Scene &s) {
             // The long vector starts in the list's last word, so its second word would lie past
             // the end; the list stays valid and no ship is read from it.
             EXPECT_TRUE(s.valid);
             EXPECT_FALSE(s.ship);
         }},
        {"jumps_and_returns_are_not_followed",
         [](DisplayList &l) { l.jmpl(1).rts().jsrl(0x123).asteroid(50, 60, 0, 4).halt(); },
         [](const Scene &s) { EXPECT_EQ(s.rockCount, 1); }},
        {"digits_past_five_ignored",
         [](DisplayList &l) {
             // Nine digits are drawn, and only the first five are taken, giving 99999.
             l.labs(SCORE_X, SCORE_Y, 1);
             for (int i = 0; i < 9; ++i)
                 l.jsrl(ROM_CHAR_DIGITS[9]);
             l.halt();
         },
         [](const Scene &s) { EXPECT_EQ(s.score, 99999); }},
        {"ship_without_a_labs_first",
         [](DisplayList &l) { l.vctr(6, 80, 80, 12).vctr(6, -80, 80, 12).halt(); },
         [](const Scene &s) { EXPECT_FALSE(s.ship); }},
        {"every_word_all_ones",
         [](DisplayList &l) {
             // Every word from index 1 to the end is all ones, with no halt; the reader must still
             // get through to the end and call the list valid.
             for (int i = 1; i < DVG_LIST_WORDS; ++i)
                 l.raw(0xFFFF);
         },
         [](const Scene &s) { EXPECT_TRUE(s.valid); }},
        {"svec_outline_nose",
         [](DisplayList &l) { l.labs(500, 500, SHIP_SCALE).svec(3, 3, 3, 0).vctr(6, 80, 16, 12).halt(); },
         [](const Scene &s) {
             // The short vector's part adds to the nose: 3 << 8 at opcode 2 + 3 is 3 << 8 >> 4.
             ASSERT_TRUE(s.ship);
             // The opcode-6 vector adds 80 / 8 = 10 and 16 / 8 = 2 to the 48 the short vector
             // gives.
             EXPECT_EQ(s.noseX, 48 + 10);
             EXPECT_EQ(s.noseY, 48 + 2);
         }},
        {"outline_starts_afresh_at_each_labs",
         [](DisplayList &l) {
             l.labs(100, 100, SHIP_SCALE).vctr(4, 8 * 32, 8 * 16, 0).svec(3, 3, 3, 0);   // an outline with no nose
             drawShip(l, 524, 524, 13, -3);
             l.halt();
         },
         [](const Scene &s) {
             // The noseless outline at (100, 100) leaves nothing behind, so the ship at 524 is
             // read with its own nose.
             ASSERT_TRUE(s.ship);
             EXPECT_EQ(s.shipX, 524);
             EXPECT_EQ(s.noseX, 13);
             EXPECT_EQ(s.noseY, -3);
         }},
    };
    return cases;
}

class AceScene : public testing::TestWithParam<SceneCase> {};

TEST_P(AceScene, ReadsWhatTheListDraws)
{
    const SceneCase &c = GetParam();
    DisplayList list;
    c.build(list);
    Scene s;
    // Only c.length bytes are handed over, which is how the short-frame case gets its length.
    readScene(list.data(), c.length, &s);
    c.check(s);
}

INSTANTIATE_TEST_SUITE_P(Lists, AceScene, testing::ValuesIn(sceneCases()), caseId);

// The model's own drawing: a game with the ship at rest in each of a spread of
// directions, a rock of each size and the saucer; what the frame shows is what the game has.
struct DrawnCase {
    const char *id;
    int dir;
};

const DrawnCase DRAWN_CASES[] = {
    {"facing_0", 0}, {"facing_37", 37}, {"facing_64", 64}, {"facing_100", 100},
    {"facing_128", 128}, {"facing_170", 170}, {"facing_200", 200}, {"facing_253", 253},
};

class AceSceneDrawn : public testing::TestWithParam<DrawnCase> {};

TEST_P(AceSceneDrawn, ReadsTheModelsFrame)
{
    const DrawnCase &c = GetParam();
    // Seed 11, then steps with the same input until play begins, so the frame has a ship to draw.
    auto g = std::make_unique<Game>();
    gameInit(*g, 11);
    while (g->phase != Phase::Playing)
        gameStep(*g, 0x40);
    // The game's own rocks are cleared and three are added, one of each size, at places given in
    // eighths (8 * 100 is screen 100).
    for (Asteroid &a : g->asteroids)
        a = Asteroid{};
    game::addAsteroid(*g, LARGE, 8 * 100, 8 * 100, 6, 6);
    game::addAsteroid(*g, MEDIUM, 8 * 900, 8 * 600, -9, 7);
    game::addAsteroid(*g, SMALL, 8 * 300, 8 * 500, 12, -20);
    // The direction is set straight into the ship, so the nose drawn must match shipFacing for
    // exactly this direction.
    g->ship.dir = static_cast<std::uint8_t>(c.dir);
    unsigned char frame[DVG_FRAME_SIZE];
    gameDraw(*g, frame);
    Scene s;
    readScene(frame, DVG_FRAME_SIZE, &s);
    ASSERT_TRUE(s.valid);
    ASSERT_TRUE(s.ship);
    // The frame shows world eighths divided by 8, with y raised by 128 in the list.
    EXPECT_EQ(s.shipX, g->ship.x / 8);
    EXPECT_EQ(s.shipY, g->ship.y / 8 + 128);
    int nx, ny;
    shipFacing(c.dir, &nx, &ny);
    EXPECT_EQ(s.noseX, nx);
    EXPECT_EQ(s.noseY, ny);
    ASSERT_EQ(s.rockCount, 3);
    // Tallying by size checks that each size is shown once, whatever order the rocks are drawn in.
    int sizes[3] = {};
    for (int i = 0; i < s.rockCount; ++i)
        ++sizes[s.rocks[i].size];
    EXPECT_EQ(sizes[LARGE], 1);
    EXPECT_EQ(sizes[MEDIUM], 1);
    EXPECT_EQ(sizes[SMALL], 1);
    EXPECT_EQ(s.shotCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Model, AceSceneDrawn, testing::ValuesIn(DRAWN_CASES), caseId);

} // namespace
