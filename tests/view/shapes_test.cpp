// shapes_test.cpp -- the server's subroutine shapes: one for every call its frames make
#include "game/game.h"
#include "game/shapes.h"
#include "display/picture.h"
#include "display/shapes.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>

namespace {

// Every address the game model's display lists call, with how often, over a run that
// shows "PLAYER 1", plays (turning and firing, now and then a jump), meets saucers,
// loses every ship and shows "GAME OVER".
std::map<int, int> addressesCalled()
{
    static Game game;
    gameInit(game, 1979);
    std::map<int, int> called;
    SubroutineShapes record = [&](int address, int, std::vector<Stroke> &) {
        ++called[address];
        return false;
    };
    unsigned char packet[PACKET_SIZE];
    Picture picture;
    for (int frame = 0; frame < 40000 && (game.games.size() < 2 || frame < 8000); ++frame) {
        int keys = frame % 2 == 0 ? BUTTON_FIRE : BUTTON_LEFT;
        gameStep(game, frame % 400 == 0 ? keys | BUTTON_HYPERSPACE : keys);
        gameDraw(game, packet);
        drawDisplayList(packet, record, picture);
    }
    EXPECT_GE(game.games.size(), 2u) << "the run never reached a second game";
    return called;
}

TEST(ServerShapes, EveryCallOfTheGameHasADrawing)
{
    std::map<int, int> called = addressesCalled();
    for (int a : {0x8F3, 0x8FF, 0x90D, 0x91A, 0x929, 0x880, 0x8D0, 0xA6D, 0x852, 0xADD, 0xB2C})
        EXPECT_GT(called[a], 0) << std::hex << "the run never called 0x" << a;
    EXPECT_GT(called[0xA78 + 4 * ('G' - 'A')], 0) << "GAME OVER was never shown";
    for (auto [address, count] : called)
        EXPECT_FALSE(subroutineShape(address).empty()) << std::hex << "nothing drawn for 0x" << address;
}

struct BeamCase {
    const char *id;
    int address;
    int dx;   // where the drawing leaves the beam, at scale 0
};

void PrintTo(const BeamCase &c, std::ostream *os) { *os << c.id; }

class ShapeBeam : public ::testing::TestWithParam<BeamCase> {};

// Text and the reserve ships advance the beam, so that a row of calls lines up; the
// objects' drawings leave it where the next LABS does not care.
TEST_P(ShapeBeam, LeavesTheBeamWhereTheNextCallBegins)
{
    int dx = 0, dy = 0, drawn = 0;
    for (const ShapeStroke &s : subroutineShape(GetParam().address)) {
        dx += s.dx;
        dy += s.dy;
        drawn += s.bright > 0;
    }
    EXPECT_EQ(dx, GetParam().dx);
    EXPECT_EQ(dy, 0);
    EXPECT_GT(drawn, GetParam().address == 0xB2C ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShapeBeam,
                         ::testing::Values(BeamCase{"asteroid", 0x90D, 0}, BeamCase{"saucer", 0x929, 0},
                                           BeamCase{"explosion", 0x896, 0}, BeamCase{"digit", 0xB63, 12},
                                           BeamCase{"space", 0xB2C, 12}, BeamCase{"letter_z", 0xA78 + 4 * 25, 12},
                                           BeamCase{"reserve_ship", 0xA6D, 40}),
                         [](const auto &info) { return std::string(info.param.id); });

// The viewer draws a call at its LABS scale: a medium asteroid half, a small one a quarter
// of a large one, text at scale 1 twice its drawing.
TEST(ServerShapes, ScaleWithTheCallersScale)
{
    SubroutineShapes shapes = gameShapes();
    auto width = [&](int address, int scale) {
        std::vector<Stroke> s;
        EXPECT_TRUE(shapes(address, scale, s));
        double x = 0, lo = 0, hi = 0;
        for (const Stroke &k : s) {
            x += k.dx;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
        return hi - lo;
    };
    double large = width(0x8F3, 0);
    EXPECT_DOUBLE_EQ(width(0x8F3, 15), large / 2);
    EXPECT_DOUBLE_EQ(width(0x8F3, 14), large / 4);
    EXPECT_DOUBLE_EQ(width(0xB2E, 1), 2 * width(0xB2E, 0));
    std::vector<Stroke> none;
    EXPECT_FALSE(shapes(0x123, 0, none));
}

} // namespace
