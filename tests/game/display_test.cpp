// display_test.cpp -- the model's display lists read back by the player's own decoder
#include "decode/decoder.h"
#include "decode/objects.h"
#include "game_fixture.h"
#include "support/case_id.h"
#include "support/dvg.h"
#include "wire/rom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using game::Game, game::LARGE, game::MAX_ASTEROIDS, game::MAX_SAUCER_SHOTS, game::MAX_SHIP_SHOTS,
      game::MEDIUM, game::Phase, game::SHOT_TIMER, game::SMALL, game::SaucerState, game::ShipState,
      game::Shot, game::gameDraw, game::gameInit, game::gameStep, game::shipFacing;

namespace {

// The player's facing vectors of the first quarter turn, one per drawn orientation.
constexpr double NOSES[17][2] = {
    {14, 0},      {14.25, 1.5},  {13.75, 2.75}, {13.5, 4.25}, {13, 5.5},     {12.25, 6.75},
    {11.75, 7.75}, {11, 8.75},   {9.75, 10},    {8.75, 10.75}, {7.75, 11.75}, {6.5, 12.25},
    {5.25, 12.75}, {3.75, 13.25}, {2.75, 13.5},  {1.5, 14},    {0, 14},
};

// Draws the game's current frame and decodes it; returns the packet.
std::vector<unsigned char> drawAndDecode(const Game &g)
{
    std::vector<unsigned char> packet(FRAME_SIZE);
    gameDraw(g, packet.data());
    decodeFrame(packet.data());
    return packet;
}

std::vector<const GameObject *> records(std::int32_t tag)
{
    std::vector<const GameObject *> found;
    for (int i = 0; i < tableLength(objectTable); ++i)
        if (objectTable[i].tag == tag)
            found.push_back(&objectTable[i]);
    return found;
}

// The word of the HALT that ends the list, walking instructions from word 1; -1 when
// there is none before word 512 or the walk meets something the game never draws.
int haltWord(const std::vector<unsigned char> &packet)
{
    for (const DvgInstruction &i : dvgWalk(packet.data())) {
        if (i.op == 0xB)
            return i.at;
        if (i.op > 0xC)
            return -1;
    }
    return -1;
}

double screenX(int x) { return x / 8; }
double screenY(int y) { return y / 8 + 128; }

// In every one of the 256 directions the decoder finds the ship where it is, facing along
// one of the player's facing vectors: the drawn orientation, which lags the true
// direction by at most 3 steps, towards the nearer x-axis direction.
TEST(Display, ShipInEveryDirection)
{
    for (int d = 0; d < 256; ++d) {
        Game g = quietGame();
        g.ship.dir = static_cast<std::uint8_t>(d);
        g.ship.x = 1000 + 16 * d;
        drawAndDecode(g);
        ASSERT_EQ(shipFound, 1) << "direction " << d;
        std::vector<const GameObject *> ships = records(TAG_SHIP);
        ASSERT_EQ(ships.size(), 1u);
        const GameObject &s = *ships[0];
        EXPECT_EQ(s.x, screenX(g.ship.x));
        EXPECT_EQ(s.y, screenY(g.ship.y));
        int slot = (s.historyIndex + HISTORY_SIZE - 1) % HISTORY_SIZE;
        double fx = s.dxHistory[slot];
        double fy = s.dyHistory[slot];

        // Which of the 64 drawn orientations it is, in direction steps.
        int drawn = -1;
        for (int k = 0; k < 17 && drawn < 0; ++k)
            for (int mx : {1, -1})
                for (int my : {1, -1})
                    if (drawn < 0 && fx == mx * NOSES[k][0] && fy == my * NOSES[k][1]) {
                        int a = mx > 0 ? 4 * k : 128 - 4 * k;
                        drawn = my > 0 ? a : (256 - a) % 256;
                    }
        ASSERT_GE(drawn, 0) << "direction " << d << ": facing (" << fx << ", " << fy << ") is none of ours";
        int lag = ((d - drawn) % 256 + 384) % 256 - 128;   // -128..127
        EXPECT_LE(std::abs(lag), 3) << "direction " << d;
        int axis = (d < 64 || d >= 192) ? 0 : 128;
        auto stepsTo = [](int a, int b) { return std::abs(((a - b) % 256 + 384) % 256 - 128); };
        EXPECT_LE(stepsTo(drawn, axis), stepsTo(d, axis)) << "direction " << d;
        EXPECT_NEAR(s.heading, std::atan2(fy, fx) * 57.29577950560105, 1e-9);
    }
}

struct AsteroidCase {
    const char *id;
    int size;
    int shape;
    int x, y;
    std::int32_t tag;
    int radius;
};

const AsteroidCase ASTEROID_CASES[] = {
    {"large_1", LARGE, 0, 800, 800, TAG_AST1, 60},     {"large_2", LARGE, 1, 8191, 6143, TAG_AST2, 60},
    {"large_3", LARGE, 2, 0, 0, TAG_AST3, 60},         {"large_4", LARGE, 3, 4000, 100, TAG_AST4, 60},
    {"medium_1", MEDIUM, 0, 7000, 6000, TAG_AST1, 45}, {"medium_2", MEDIUM, 1, 1234, 5678, TAG_AST2, 45},
    {"medium_3", MEDIUM, 2, 8, 8, TAG_AST3, 45},       {"medium_4", MEDIUM, 3, 5000, 3000, TAG_AST4, 45},
    {"small_1", SMALL, 0, 100, 6100, TAG_AST1, 27},    {"small_2", SMALL, 1, 8100, 50, TAG_AST2, 27},
    {"small_3", SMALL, 2, 3333, 4444, TAG_AST3, 27},   {"small_4", SMALL, 3, 6000, 2000, TAG_AST4, 27},
};

class AsteroidDrawn : public ::testing::TestWithParam<AsteroidCase> {};

TEST_P(AsteroidDrawn, DecodedWithItsShapeSizeAndPlace)
{
    const AsteroidCase &c = GetParam();
    Game g = quietGame();
    g.ship.state = ShipState::Hyperspace;
    int i = putAsteroid(g, c.size, c.x, c.y);
    g.asteroids[i].shape = static_cast<std::uint8_t>(c.shape);
    drawAndDecode(g);
    ASSERT_EQ(tableLength(objectTable), 1);
    EXPECT_EQ(objectTable[0].tag, c.tag);
    EXPECT_EQ(objectTable[0].radius, c.radius);
    EXPECT_EQ(objectTable[0].x, screenX(c.x));
    EXPECT_EQ(objectTable[0].y, screenY(c.y));
    EXPECT_EQ(::asteroidCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, AsteroidDrawn, ::testing::ValuesIn(ASTEROID_CASES),
                         caseId);

struct SaucerCase {
    const char *id;
    bool small;
    int x, y;
    int radius;
};

const SaucerCase SAUCER_CASES[] = {
    {"large", false, 2000, 3000, 45},
    {"small", true, 6000, 1000, 27},
    {"large_at_the_left_edge", false, 0, 6000, 45},
    {"small_at_the_right_edge", true, 8191, 40, 27},
};

class SaucerDrawn : public ::testing::TestWithParam<SaucerCase> {};

// The saucer is found at its place with the radius of its size (and the decoder's four
// offset copies after it).
TEST_P(SaucerDrawn, DecodedAtItsPlaceWithItsRadius)
{
    const SaucerCase &c = GetParam();
    Game g = quietGame();
    g.ship.state = ShipState::Hyperspace;
    putSaucer(g, c.small, c.x, c.y);
    drawAndDecode(g);
    ASSERT_EQ(tableLength(objectTable), 5);
    EXPECT_EQ(objectTable[0].tag, TAG_UFO);
    EXPECT_EQ(objectTable[0].radius, c.radius);
    EXPECT_EQ(objectTable[0].x, screenX(c.x));
    EXPECT_EQ(objectTable[0].y, screenY(c.y));
}

INSTANTIATE_TEST_SUITE_P(Table, SaucerDrawn, ::testing::ValuesIn(SAUCER_CASES),
                         caseId);

// Shots of both kinds are dots where they are; the ship's come first.
TEST(Display, ShotsAreDotsAtTheirPlaces)
{
    Game g = quietGame();
    g.ship.state = ShipState::Hyperspace;
    g.shipShots[0] = Shot{true, 100, 200, 0, 0, SHOT_TIMER};
    g.shipShots[3] = Shot{true, 8191, 6143, 0, 0, SHOT_TIMER};
    g.saucerShots[1] = Shot{true, 4000, 16, 0, 0, SHOT_TIMER};
    drawAndDecode(g);
    EXPECT_EQ(ShotAnz, 3);
    std::vector<const GameObject *> shots = records(TAG_SHOT);
    ASSERT_EQ(shots.size(), 3u);
    const int expected[3][2] = {{100, 200}, {8191, 6143}, {4000, 16}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shots[i]->x, screenX(expected[i][0]));
        EXPECT_EQ(shots[i]->y, screenY(expected[i][1]));
        EXPECT_EQ(shots[i]->radius, 30);
    }
}

// One instruction of a list: its opcode and its one or two words (support/dvg.h).
using Instruction = DvgInstruction;

// The list's instructions from word 1 to its HALT (included).
std::vector<Instruction> instructions(const std::vector<unsigned char> &packet) { return dvgWalk(packet.data()); }

// In every direction, with and without the flame, the ship's outline has the arcade's
// structure: LABS at scale 14, the blank 9000 0000, a dark move that is not of opcode 6,
// two bright vectors (brightness 11 or 12, opcode 4 or 5), the two opcode-6 vectors of
// brightness 12 with non-zero parts (the first ending at the nose), one closing vector
// back to where the bright outline began; then, while THRUST is held and bit 2 of the
// frame counter is set, the flame's two vectors of brightness 12.  The pair is the only
// opcode-6 brightness-12 pair of the list.
TEST(Display, ShipOutlineStructureInEveryDirection)
{
    for (int d = 0; d < 256; ++d) {
        for (int frame : {3, 4, 8, 12}) {
            for (bool thrust : {false, true}) {
                Game g = quietGame();
                g.ship.dir = static_cast<std::uint8_t>(d);
                g.ship.thrusting = thrust;
                g.framesPlayed = static_cast<std::uint32_t>(frame);
                std::vector<unsigned char> packet(FRAME_SIZE);
                gameDraw(g, packet.data());
                std::vector<Instruction> list = instructions(packet);
                std::string at = "direction " + std::to_string(d) + " frame " + std::to_string(frame) +
                                 (thrust ? " thrust" : "");
                ASSERT_GE(list.size(), 9u) << at;
                ASSERT_EQ(list[0].op, 0xA) << at;
                EXPECT_EQ(list[0].scale(), 14) << at;
                EXPECT_EQ(list[1].w0, 0x9000) << at;
                EXPECT_EQ(list[1].w1, 0x0000) << at;
                const Instruction &move = list[2];
                EXPECT_TRUE(move.op == 4 || move.op == 0xF) << at;
                EXPECT_EQ(move.bright(), 0) << at;
                int sumX = 0, sumY = 0;   // in raw units of opcode 4 (32 per quarter unit)
                auto add = [&](const Instruction &v) {
                    sumX += v.dx() << (v.op - 4);
                    sumY += v.dy() << (v.op - 4);
                };
                for (int i = 3; i <= 4; ++i) {
                    EXPECT_TRUE(list[i].op == 4 || list[i].op == 5) << at;
                    EXPECT_TRUE(list[i].bright() == 11 || list[i].bright() == 12) << at;
                    add(list[i]);
                }
                for (int i = 5; i <= 6; ++i) {
                    EXPECT_EQ(list[i].op, 6) << at;
                    EXPECT_EQ(list[i].bright(), 12) << at;
                    EXPECT_NE(list[i].dx(), 0) << at;
                    EXPECT_NE(list[i].dy(), 0) << at;
                    add(list[i]);
                }
                int qx = 0, qy = 0;
                shipFacing(d, &qx, &qy);
                ASSERT_EQ(move.op, 4) << at;
                int noseX = 0, noseY = 0;
                for (int i = 2; i <= 5; ++i) {
                    noseX += list[i].dx() << (list[i].op - 4);
                    noseY += list[i].dy() << (list[i].op - 4);
                }
                EXPECT_EQ(noseX, 32 * qx) << at;
                EXPECT_EQ(noseY, 32 * qy) << at;
                const Instruction &close = list[7];
                EXPECT_TRUE(close.op != 6 && close.op <= 9 && close.bright() > 0) << at;
                add(close);
                EXPECT_EQ(sumX, 0) << at;
                EXPECT_EQ(sumY, 0) << at;
                bool flame = thrust && (frame & 4) != 0;
                int next = 8;
                if (flame) {
                    for (int i = 8; i <= 9; ++i) {
                        EXPECT_TRUE(list[i].op == 4 || list[i].op == 5) << at;
                        EXPECT_EQ(list[i].bright(), 12) << at;
                    }
                    next = 10;
                }
                // Nothing more of the ship: the copyright line's bare call follows (no asteroid).
                EXPECT_EQ(list[next].op, 0xC) << at;
                EXPECT_EQ(list[next].address(), ROM_COPYRIGHT) << at;
                int pairs = 0;
                for (std::size_t i = 1; i < list.size(); ++i)
                    pairs += list[i - 1].op == 6 && list[i].op == 6 && list[i - 1].bright() == 12 &&
                                     list[i].bright() == 12
                                 ? 1
                                 : 0;
                EXPECT_EQ(pairs, 1) << at;
            }
        }
    }
}

struct TailCase {
    const char *id;
    Phase phase;
    int ships;
    int score;
    int finishedHigh;
    int expectReserveCalls;   // -1: no LABS for them at all
    int textY;                // -1: no text
};

// The text's place, the copyright line's bare call, the score, the reserve ships (the ship in play counted), the high
// score of finished games and the second player's empty place, with their blanks.
const TailCase TAIL_CASES[] = {
    {"player_1_three_ships", Phase::PlayerText, 3, 0, 0, 3, 728},
    {"playing_last_ship", Phase::Playing, 1, 12340, 5000, 1, -1},
    {"game_over_none_left", Phase::GameOver, 0, 770, 770, -1, 628},
    {"many_ships", Phase::Playing, 7, 99990, 0, 7, -1},
};

class ListTail : public ::testing::TestWithParam<TailCase> {};

TEST_P(ListTail, TextScoresAndReserveShips)
{
    const TailCase &c = GetParam();
    Game g = quietGame();
    g.phase = c.phase;
    g.ship.state = ShipState::None;
    g.ships = c.ships;
    g.score = c.score;
    g.highScore = std::max(c.score, c.finishedHigh);
    g.finishedHighScore = c.finishedHigh;
    std::vector<unsigned char> packet(FRAME_SIZE);
    gameDraw(g, packet.data());
    std::vector<Instruction> list = instructions(packet);
    auto labsAt = [&](int x, int y) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].op == 0xA && list[i].x() == x && list[i].y() == y)
                return static_cast<int>(i);
        return -1;
    };
    if (c.textY >= 0) {
        int t = labsAt(400, c.textY);
        ASSERT_EQ(t, 0);
        EXPECT_EQ(list[t].scale(), 1);
        EXPECT_EQ(list[t + 1].w0, 0x7000);
        EXPECT_EQ(list[t + 1].w1, 0x0000);
    }
    int score = labsAt(100, 876);
    ASSERT_GE(score, 1);
    // The copyright line's call just before the score, bare: no LABS of its own.
    EXPECT_EQ(list[score - 1].w0, 0xC000 | ROM_COPYRIGHT);
    if (score >= 2) {
        EXPECT_NE(list[score - 2].op, 0xA);
    }
    EXPECT_EQ(list[score].scale(), 1);
    EXPECT_EQ(list[score + 1].w0, 0x7000);
    for (int i = 2; i <= 6; ++i)
        EXPECT_EQ(list[score + i].op, 0xC);
    const int *digits = ROM_CHAR_DIGITS;
    EXPECT_EQ(list[score + 5].address(), digits[c.score / 10 % 10]);   // the tens: "00" for 0
    EXPECT_EQ(list[score + 6].address(), ROM_CHAR_DIGITS[0]);
    int reserve = labsAt(160, 852);
    if (c.expectReserveCalls < 0) {
        EXPECT_EQ(reserve, -1);
    } else {
        ASSERT_GE(reserve, 0);
        EXPECT_EQ(list[reserve].scale(), 14);
        int calls = 0;
        for (std::size_t i = reserve + 1; i < list.size() && list[i].op == 0xC; ++i)
            calls += list[i].address() == ROM_RESERVE_SHIP ? 1 : 0;
        EXPECT_EQ(calls, c.expectReserveCalls);
    }
    int high = labsAt(480, 876);
    ASSERT_GE(high, 0);
    EXPECT_EQ(list[high].scale(), 0);
    EXPECT_EQ(list[high + 1].w0, 0x5000);
    EXPECT_EQ(list[high + 5].address(), digits[c.finishedHigh / 10 % 10]);   // finished games only
    int second = labsAt(768, 876);
    ASSERT_EQ(second, high + 7);
    EXPECT_EQ(list[second].scale(), 1);
    EXPECT_EQ(list[second + 1].w0, 0x5000);
    EXPECT_EQ(list.back().op, 0xB);
}

INSTANTIATE_TEST_SUITE_P(Table, ListTail, ::testing::ValuesIn(TAIL_CASES),
                         caseId);

// The fullest frame the game can reach: 27 asteroids, 6 shots, a saucer, the ship under
// thrust, the opening text and a row of reserve ships.  Still valid, every object found,
// and the HALT far from the end of the list.
TEST(Display, FullestFrameEndsWellInside)
{
    Game g = quietGame();
    g.phase = Phase::PlayerText;
    g.ships = 30;
    g.score = 98760;
    g.highScore = 98760;
    for (int i = 0; i < MAX_ASTEROIDS; ++i)
        putAsteroid(g, i % 3, 300 * i, 200 * i);
    for (Shot &s : g.shipShots)
        s = Shot{true, 5000, 5000, 0, 0, SHOT_TIMER};
    for (Shot &s : g.saucerShots)
        s = Shot{true, 6000, 5000, 0, 0, SHOT_TIMER};
    putSaucer(g, true, 7000, 1000);
    g.ship.thrusting = true;
    g.framesPlayed = 8;   // a frame with the flame
    std::vector<unsigned char> packet = drawAndDecode(g);
    EXPECT_EQ((packet[0] | packet[1] << 8) & 0x1FF, 1);
    int halt = haltWord(packet);
    EXPECT_GT(halt, 0);
    EXPECT_LT(halt, 400);
    EXPECT_EQ(::asteroidCount, MAX_ASTEROIDS);
    EXPECT_EQ(ShotAnz, 6);
    EXPECT_EQ(shipFound, 1);
    EXPECT_EQ(records(TAG_UFO).size(), 5u);
    EXPECT_EQ(tableLength(objectTable), 27 + 6 + 1 + 5);
}

// A long game with changing keys, every frame decoded: each one is valid, numbered one
// after the other, ends in a HALT well inside the list, and shows exactly what the game
// holds -- the ship only while it is in play (never its debris), every asteroid but no
// explosion, every shot, the saucer only while it flies.
TEST(Display, EveryFrameOfAGameShowsWhatItHolds)
{
    Game g;
    gameInit(g, 2024);
    int decodedBefore = FrameCounter;
    int missedAfterFirst = 0;
    const int frames = 40000;
    int haltMax = 0;
    for (int f = 0; f < frames; ++f) {
        int keys = (f / 50) % 4 == 0 ? KEY_LEFT : ((f / 50) % 4 == 1 ? KEY_THRUST | KEY_RIGHT : 0);
        if (f % 4 == 0)
            keys |= KEY_FIRE;
        if (f % 1700 == 1699)
            keys |= KEY_HYPERSPACE;
        gameStep(g, keys);
        std::vector<unsigned char> packet = drawAndDecode(g);
        if (f == 0)
            missedAfterFirst = FramesMissed;   // earlier tests left the decoder anywhere
        ASSERT_EQ(packet[1024], g.framesPlayed % 256);
        int halt = haltWord(packet);
        ASSERT_GT(halt, 0) << "frame " << f;
        haltMax = std::max(haltMax, halt);

        int asteroids = 0;
        for (const Asteroid &a : g.asteroids)
            asteroids += a.used && !a.exploding ? 1 : 0;
        int shots = shotsInFlight(g.shipShots, MAX_SHIP_SHOTS) + shotsInFlight(g.saucerShots, MAX_SAUCER_SHOTS);
        ASSERT_EQ(shipFound, g.ship.state == ShipState::Alive ? 1 : 0) << "frame " << f;
        ASSERT_EQ(::asteroidCount, asteroids) << "frame " << f;
        ASSERT_EQ(ShotAnz, shots) << "frame " << f;
        ASSERT_EQ(records(TAG_UFO).size(), g.saucer.state == SaucerState::Flying ? 5u : 0u) << "frame " << f;
    }
    EXPECT_EQ(FrameCounter - decodedBefore, frames);
    EXPECT_EQ(FramesMissed, missedAfterFirst);
    EXPECT_LT(haltMax, 400);
    EXPECT_GT(g.games.size(), 1u);   // it went through a game over into the next game
}

} // namespace
