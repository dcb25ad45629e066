// shapes_test.cpp -- the server's subroutine shapes: one for every call its frames make
#include "game/game.h"
#include "game/shapes.h"
#include "display/picture.h"
#include "display/shapes.h"
#include "game/game_fixture.h"
#include "support/case_id.h"
#include "wire/rom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

using display::Call, display::Picture, display::Segment, display::Shape, display::Stroke,
      display::SubroutineShapes, display::drawDisplayList, display::expandCall, display::gameShapes;
using game::Game, game::LARGE, game::MEDIUM, game::Phase, game::SMALL, game::ShapeStroke,
      game::ShipState, game::gameDraw, game::gameInit, game::gameStep, game::subroutineShape;

namespace {

using case_print::PrintTo;

// Every address the game model's display lists call, with how often, over a run that
// shows "PLAYER 1", plays (turning and firing, now and then a jump), meets saucers,
// loses every ship and shows "GAME OVER".
std::map<int, int> addressesCalled()
{
    static Game game;
    gameInit(game, 1979);
    std::map<int, int> called;
    SubroutineShapes record = [&](int address, int, Shape &) {
        ++called[address];
        return false;
    };
    unsigned char packet[FRAME_SIZE];
    Picture picture;
    for (int frame = 0; frame < 40000 && (game.games.size() < 2 || frame < 8000); ++frame) {
        int keys = frame % 2 == 0 ? KEY_FIRE : KEY_LEFT;
        gameStep(game, frame % 400 == 0 ? keys | KEY_HYPERSPACE : keys);
        gameDraw(game, packet);
        drawDisplayList(packet, record, picture);
    }
    EXPECT_GE(game.games.size(), 2u) << "the run never reached a second game";
    return called;
}

TEST(ServerShapes, EveryCallOfTheGameHasADrawing)
{
    std::map<int, int> called = addressesCalled();
    for (int a : {ROM_ASTEROIDS[0], ROM_ASTEROIDS[1], ROM_ASTEROIDS[2], ROM_ASTEROIDS[3], ROM_SAUCER, ROM_EXPLOSIONS[0],
                  ROM_EXPLOSIONS[3], ROM_RESERVE_SHIP, ROM_COPYRIGHT, ROM_CHAR_DIGITS[0], ROM_CHAR_SPACE})
        EXPECT_GT(called[a], 0) << std::hex << "the run never called 0x" << a;
    EXPECT_GT(called[ROM_CHAR_LETTER_A + 4 * ('G' - 'A')], 0) << "GAME OVER was never shown";
    for (auto [address, count] : called)
        EXPECT_FALSE(subroutineShape(address).strokes.empty()) << std::hex << "nothing drawn for 0x" << address;
}

struct BeamCase {
    const char *id;
    int address;
    int dx;   // where the drawing leaves the beam, at scale 0
};

class ShapeBeam : public ::testing::TestWithParam<BeamCase> {};

// Text and the reserve ships advance the beam, so that a row of calls lines up; the
// objects' drawings leave it where the next LABS does not care.
TEST_P(ShapeBeam, LeavesTheBeamWhereTheNextCallBegins)
{
    int dx = 0, dy = 0, drawn = 0;
    for (const ShapeStroke &s : subroutineShape(GetParam().address).strokes) {
        dx += s.dx;
        dy += s.dy;
        drawn += s.bright > 0;
    }
    EXPECT_EQ(dx, GetParam().dx);
    EXPECT_EQ(dy, 0);
    EXPECT_GT(drawn, GetParam().address == ROM_CHAR_SPACE ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeBeam,
                         ::testing::Values(BeamCase{"asteroid", ROM_ASTEROIDS[2], 0}, BeamCase{"saucer", ROM_SAUCER, 0},
                                           BeamCase{"explosion", ROM_EXPLOSIONS[1], 0},
                                           BeamCase{"digit", ROM_CHAR_DIGITS[9], 12},
                                           BeamCase{"space", ROM_CHAR_SPACE, 12},
                                           BeamCase{"letter_z", ROM_CHAR_LETTER_A + 4 * 25, 12},
                                           BeamCase{"reserve_ship", ROM_RESERVE_SHIP, 40}),
                         caseId);

// The viewer draws a call at its LABS scale: a medium asteroid half, a small one a quarter
// of a large one, text at scale 1 twice its drawing.
TEST(ServerShapes, ScaleWithTheCallersScale)
{
    SubroutineShapes shapes = gameShapes();
    auto width = [&](int address, int scale) {
        Shape s;
        EXPECT_TRUE(shapes(address, scale, s));
        double x = 0, lo = 0, hi = 0;
        for (const Stroke &k : s.strokes) {
            x += k.dx;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return hi - lo;
    };
    double large = width(ROM_ASTEROIDS[0], 0);
    EXPECT_DOUBLE_EQ(width(ROM_ASTEROIDS[0], 15), large / 2);
    EXPECT_DOUBLE_EQ(width(ROM_ASTEROIDS[0], 14), large / 4);
    EXPECT_DOUBLE_EQ(width(ROM_CHAR_DIGITS[1], 1), 2 * width(ROM_CHAR_DIGITS[1], 0));
    EXPECT_DOUBLE_EQ(width(ROM_COPYRIGHT, 14), width(ROM_COPYRIGHT, 0)) << "the copyright line sets its own scale";
    Shape none;
    EXPECT_FALSE(shapes(0x123, 0, none));
}

// What stands in the model's list before the copyright line's bare call.
enum class Before { LargeAsteroid, MediumAsteroid, SmallAsteroid, SmallSaucer, Ship, Shot, Text };

struct CopyrightCase {
    const char *id;
    Before before;
};

// A frame of the model whose last object before the copyright line is c.before.
Game gameBefore(Before before)
{
    Game g = quietGame();
    g.ship.state = ShipState::Hyperspace;
    switch (before) {
    case Before::LargeAsteroid: putAsteroid(g, LARGE, 6000, 1000); break;
    case Before::MediumAsteroid: putAsteroid(g, MEDIUM, 300, 5000); break;
    case Before::SmallAsteroid: putAsteroid(g, SMALL, 8000, 6000); break;
    case Before::SmallSaucer: putSaucer(g, true, 2000, 3000); break;
    case Before::Ship: g.ship.state = ShipState::Alive; break;
    case Before::Shot: putShipShot(g, 7000, 200); break;
    case Before::Text: g.phase = Phase::PlayerText; break;
    }
    return g;
}

class CopyrightLine : public ::testing::TestWithParam<CopyrightCase> {};

// The model calls the copyright line bare, right after its last object, at that object's
// scale; its subroutine places itself, so the line stands at (400, 134) at scale 1 whatever
// came before: "@1979 ATARI INC", 15 characters of 12 units, half as tall as the score's
// digits (24 units at scale 1).
TEST_P(CopyrightLine, StandsWhereTheArcadeDrawsItAtItsSize)
{
    Game g = gameBefore(GetParam().before);
    unsigned char packet[FRAME_SIZE];
    gameDraw(g, packet);
    SubroutineShapes shapes = gameShapes();
    Picture picture;
    drawDisplayList(packet, shapes, picture);
    auto call = std::find_if(picture.calls.begin(), picture.calls.end(), [](const Call &c) { return c.address == ROM_COPYRIGHT; });
    ASSERT_NE(call, picture.calls.end());
    EXPECT_TRUE(call->known);
    EXPECT_FALSE(call->x == 400 && call->y == 134) << "no LABS of its own brought the beam there";

    std::vector<Segment> lines;
    expandCall(*call, shapes, lines);
    ASSERT_FALSE(lines.empty());
    double left = 1024, right = 0, bottom = 1024, top = 0;
    for (const Segment &l : lines) {
        left = std::min({left, l.x0, l.x1});
        right = std::max({right, l.x0, l.x1});
        bottom = std::min({bottom, l.y0, l.y1});
        top = std::max({top, l.y0, l.y1});
    }
    EXPECT_DOUBLE_EQ(left, 400);
    EXPECT_DOUBLE_EQ(bottom, 134);
    EXPECT_DOUBLE_EQ(right - left, 14 * 12 + 8) << "15 characters, 12 units apart, 8 wide";
    EXPECT_DOUBLE_EQ(top - bottom, 12);

    // The score after it is drawn from its own LABS, at scale 1.
    auto score = std::next(call);
    ASSERT_NE(score, picture.calls.end());
    EXPECT_DOUBLE_EQ(score->x, 100);
    EXPECT_DOUBLE_EQ(score->y, 876);
    EXPECT_EQ(score->scale, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyrightLine,
                         ::testing::Values(CopyrightCase{"large_asteroid", Before::LargeAsteroid},
                                           CopyrightCase{"medium_asteroid", Before::MediumAsteroid},
                                           CopyrightCase{"small_asteroid", Before::SmallAsteroid},
                                           CopyrightCase{"small_saucer", Before::SmallSaucer},
                                           CopyrightCase{"ship", Before::Ship}, CopyrightCase{"shot", Before::Shot},
                                           CopyrightCase{"opening_text", Before::Text}),
                         caseId);

} // namespace
