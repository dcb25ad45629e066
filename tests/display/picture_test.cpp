// picture_test.cpp -- the vector generator's walk: lengths, scales, calls, jumps, the end
#include "display/picture.h"
#include "support/view_frames.h"
#include "support/case_id.h"

#include <gtest/gtest.h>

#include <ostream>

using display::Call, display::Picture, display::Segment, display::Shape, display::SubroutineShapes,
      display::expandCall, display::shapeOfWords, display::vectorLength;

namespace {

using case_print::PrintTo;

struct LengthCase {
    const char *id;
    int op, scale, magnitude;
    double length;
};

class VectorLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(VectorLength, ScalesAsTheDvgCounts)
{
    const LengthCase &c = GetParam();
    EXPECT_DOUBLE_EQ(vectorLength(c.op, c.scale, c.magnitude), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VectorLength,
    ::testing::Values(LengthCase{"op9_full", 9, 0, 1023, 1023}, LengthCase{"op6_eighth", 6, 0, 24, 3},
                      LengthCase{"op0_smallest", 0, 0, 512, 1},
                      LengthCase{"ship_at_scale_14", 6, 14, 448, 14},      // the ship's outline
                      LengthCase{"medium_is_half", 9, 15, 100, 50}, LengthCase{"small_is_quarter", 9, 14, 100, 25},
                      LengthCase{"text_doubles", 7, 1, 100, 50},
                      LengthCase{"counter_overflows", 9, 1, 1023, 0},     // sum 10: nothing drawn
                      LengthCase{"svec_scale_0", 2, 0, 768, 6}, LengthCase{"svec_scale_3_text", 5, 1, 256, 32}),
    caseId);

// A source that knows one shape: a 10-unit square drawn from the beam, leaving the beam
// 20 units to the right (as a character moves on to the next one).  At 0xA00 the same
// square places itself: its own LABS at (600, 100), scale 1.
SubroutineShapes squareShapes()
{
    return [](int address, int scale, Shape &s) {
        if (address != 0x8F3 && address != 0xB2E && address != 0xA00)
            return false;
        if (address == 0xA00) {
            s.placesItself = true;
            s.x = 600;
            s.y = 100;
            s.scale = scale = 1;
        }
        double k = scale == 15 ? 0.5 : scale == 1 ? 2 : 1;
        s.strokes.push_back({10 * k, 0, 12});
        s.strokes.push_back({0, 10 * k, 12});
        s.strokes.push_back({-10 * k, 0, 12});
        s.strokes.push_back({0, -10 * k, 12});
        s.strokes.push_back({20 * k, 0, 0});
        return true;
    };
}

Picture walk(const DisplayList &list)
{
    Picture p;
    drawDisplayList(list.data(), squareShapes(), p);
    return p;
}

TEST(DisplayListWalk, LongAndShortVectorsDrawFromTheBeam)
{
    DisplayList list;
    list.labs(100, 200, 0).vctr(6, 16, -24, 7).svec(0, 1, 2, 9).vctr(9, 0, 0, 15).vctr(9, 5, 5, 0).halt();
    Picture p = walk(list);
    ASSERT_EQ(p.segments.size(), 3u);
    EXPECT_TRUE(p.halted);
    const Segment want[] = {{100, 200, 102, 197, 7}, {102, 197, 104, 201, 9}, {104, 201, 104, 201, 15}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(p.segments[i].x0, want[i].x0);
        EXPECT_DOUBLE_EQ(p.segments[i].y0, want[i].y0);
        EXPECT_DOUBLE_EQ(p.segments[i].x1, want[i].x1);
        EXPECT_DOUBLE_EQ(p.segments[i].y1, want[i].y1);
        EXPECT_EQ(p.segments[i].brightness, want[i].brightness);
    }
}

TEST(DisplayListWalk, CallsTakeTheBeamAndScaleAndMoveTheBeamOn)
{
    DisplayList list;
    list.labs(100, 876, 1).jsrl(0xB2E).jsrl(0xB2E).jsrl(0x852).jsrl(0xB2E);
    list.labs(400, 480, 15).jsrl(0x8F3).halt();
    Picture p = walk(list);
    ASSERT_EQ(p.calls.size(), 5u);
    const Call want[] = {{100, 876, 1, 0xB2E, true}, {140, 876, 1, 0xB2E, true}, {180, 876, 1, 0x852, false},
                         {180, 876, 1, 0xB2E, true}, {400, 480, 15, 0x8F3, true}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(p.calls[i].x, want[i].x);
        EXPECT_DOUBLE_EQ(p.calls[i].y, want[i].y);
        EXPECT_EQ(p.calls[i].scale, want[i].scale);
        EXPECT_EQ(p.calls[i].address, want[i].address);
        EXPECT_EQ(p.calls[i].known, want[i].known);
    }
    std::vector<Segment> lines;
    expandCall(p.calls[4], squareShapes(), lines);
    ASSERT_EQ(lines.size(), 4u) << "the blank move that ends the shape draws nothing";
    EXPECT_DOUBLE_EQ(lines[0].x1, 405);
    EXPECT_DOUBLE_EQ(lines[1].y1, 485);
}

// A bare call to a subroutine that places itself, after an object at another scale: it
// draws at its own place and scale, and leaves the beam and that scale to what follows.
TEST(DisplayListWalk, ASubroutineThatPlacesItselfDrawsAtItsOwnPlaceAndScale)
{
    DisplayList list;
    list.labs(300, 700, 15).jsrl(0x8F3).jsrl(0xA00).jsrl(0xB2E).svec(0, 1, 0, 9).halt();
    Picture p = walk(list);
    ASSERT_EQ(p.calls.size(), 3u);
    EXPECT_DOUBLE_EQ(p.calls[1].x, 310) << "the call stands where the asteroid left the beam";
    EXPECT_EQ(p.calls[1].scale, 15);
    std::vector<Segment> lines;
    expandCall(p.calls[1], squareShapes(), lines);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_DOUBLE_EQ(lines[0].x0, 600);
    EXPECT_DOUBLE_EQ(lines[0].y0, 100);
    EXPECT_DOUBLE_EQ(lines[0].x1, 620) << "drawn at its own scale 1, not the caller's 15";
    EXPECT_DOUBLE_EQ(lines[1].y1, 120);
    // What follows goes on from where it left the beam, at its scale.
    EXPECT_DOUBLE_EQ(p.calls[2].x, 640);
    EXPECT_DOUBLE_EQ(p.calls[2].y, 100);
    EXPECT_EQ(p.calls[2].scale, 1);
    ASSERT_EQ(p.segments.size(), 1u);
    EXPECT_DOUBLE_EQ(p.segments[0].x0, 680);
    EXPECT_DOUBLE_EQ(p.segments[0].x1, 680 + vectorLength(2, 1, 256)) << "the short vector at scale 1";
}

struct WalkEnd {
    const char *id;
    DisplayList list;
    bool halted;
    std::size_t segments;
};

class DisplayListEnds : public ::testing::TestWithParam<WalkEnd> {};

TEST_P(DisplayListEnds, StopsWhereTheGeneratorWould)
{
    Picture p = walk(GetParam().list);
    EXPECT_EQ(p.halted, GetParam().halted);
    EXPECT_EQ(p.segments.size(), GetParam().segments);
}

DisplayList jumpOver()
{
    DisplayList l;   // word 1 jumps to 0x40 (through 0x240: bits 11-9 are not part of the address)
    l.jmpl(0x240).vctr(9, 50, 50, 15).at(0x40).labs(10, 10, 0).svec(0, 1, 1, 5).halt();
    return l;
}

DisplayList loop()
{
    DisplayList l;
    l.labs(10, 10, 0).svec(0, 1, 1, 5).jmpl(3);   // jumps back to the SVEC for ever
    return l;
}

DisplayList noHalt()
{
    DisplayList l;
    l.labs(10, 10, 0).svec(0, 1, 0, 5);
    for (int n = 4; n < 511; ++n)
        l.raw(0xD000);   // returns with nothing to return to
    l.raw(0xF175);       // a last SVEC at word 511
    return l;
}

DisplayList invisible()
{
    DisplayList l;
    l.raw(0xB000);   // a HALT first
    return l;
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayListEnds,
                         ::testing::Values(WalkEnd{"jump_over_words", jumpOver(), true, 1},
                                           WalkEnd{"jump_loop_is_bounded", loop(), false, 1023},
                                           WalkEnd{"list_without_halt", noHalt(), false, 2},
                                           WalkEnd{"halt_at_once", invisible(), true, 0}),
                         caseId);

TEST(DisplayListWalk, ShapesKeptAsWordsRunAtTheCallersScale)
{
    // VCTR op 9 (10, 0) bright, SVEC (0, 1) scale 0 bright, then a return.
    const unsigned short words[] = {0x9000, 0xC00A, 0xF170, 0xD000, 0x9000, 0xC00A};
    Shape big, half;
    shapeOfWords(words, 6, 0, big);
    shapeOfWords(words, 6, 15, half);
    ASSERT_EQ(big.strokes.size(), 2u) << "the return ends the shape";
    EXPECT_FALSE(big.placesItself);
    EXPECT_DOUBLE_EQ(big.strokes[0].dx, 10);
    EXPECT_EQ(big.strokes[0].brightness, 12);
    EXPECT_DOUBLE_EQ(big.strokes[1].dy, 2);
    EXPECT_EQ(big.strokes[1].brightness, 7);
    ASSERT_EQ(half.strokes.size(), 2u);
    EXPECT_DOUBLE_EQ(half.strokes[0].dx, 5);
    EXPECT_DOUBLE_EQ(half.strokes[1].dy, 1);
}

TEST(DisplayListWalk, ShapesKeptAsWordsThatBeginWithALabsPlaceThemselves)
{
    // LABS (400, 134) scale 1, VCTR op 7 (10, 0) bright, a return.
    const unsigned short words[] = {0xA086, 0x1190, 0x7000, 0xC00A, 0xD000};
    Shape shape;
    shapeOfWords(words, 5, 14, shape);
    EXPECT_TRUE(shape.placesItself);
    EXPECT_DOUBLE_EQ(shape.x, 400);
    EXPECT_DOUBLE_EQ(shape.y, 134);
    EXPECT_EQ(shape.scale, 1);
    ASSERT_EQ(shape.strokes.size(), 1u);
    EXPECT_DOUBLE_EQ(shape.strokes[0].dx, 5) << "at its own scale 1, not the caller's 14";
}

} // namespace
