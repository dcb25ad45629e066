// decoder_test.cpp -- the display-list decoder: validity, counters, objects, limits, listing
#include "decode/decoder.h"
#include "decode/objects.h"
#include "link/link.h"
#include "mainloop/mainloop.h"
#include "platform/fake_platform.h"
#include "run/run.h"
#include "support/dvg.h"
#include "support/test_support.h"
#include "trace/trace.h"
#include "support/case_id.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Build = std::function<void(DisplayList &)>;

// What a test compares of one record.
struct Rec {
    // Tags are compared as 32-bit integers here; the DecoderTags case separately checks that their
    // bytes in memory spell the kind's name.
    std::int32_t tag;
    // Positions are doubles compared with exact equality, so every expected coordinate must be the
    // exact value the decoder stores, not a near one.
    double x, y;
    int radius;
    // The defaulted equality compares all four members, so comparing vectors of Rec checks the
    // count, the order and every field of each record at once.
    bool operator==(const Rec &) const = default;
};

// Turns a tag into printable text for failure messages by copying its four bytes in memory order,
// so the text shows what the tag's bytes actually hold.
std::string tagText(std::int32_t tag)
{
    // Five bytes with the fifth left zero, so the copied four bytes always end up as a terminated
    // C string; a zero byte inside the tag would simply end the text early.
    char text[5] = {};
    std::memcpy(text, &tag, 4);
    return text;
}

// A PrintTo overload that gtest finds for Rec, so a failed comparison prints each record as its
// tag text, position and radius instead of raw bytes.
void PrintTo(const Rec &r, std::ostream *os)
{
    *os << "{" << tagText(r.tag) << " " << r.x << "," << r.y << " r" << r.radius << "}";
}

// Every case table prints a case by its id.
using case_print::PrintTo;

// Takes a snapshot of the records the last valid frame left in objectTable, keeping only the
// fields tests compare; a rejected frame can then be checked against an earlier snapshot.
std::vector<Rec> records()
{
    std::vector<Rec> out;
    // tableLength bounds the walk, so only records before the table's end mark are copied; after
    // an empty frame it yields zero records.
    for (int i = 0; i < tableLength(objectTable); ++i)
        out.push_back({objectTable[i].tag, objectTable[i].x, objectTable[i].y, objectTable[i].radius});
    return out;
}

// The listing line of the first instruction at word n, without its leading line feed.
std::string listingLine(const std::string &text, int n)
{
    // Sixteen bytes is enough for a line feed, three hex digits, a space and the terminator for
    // every word address up to 0x1FF.
    char prefix[16];
    // Each listing entry starts with a line feed and the word address as three uppercase hex
    // digits and a space; for example, word 0x1FF gives the prefix "\n1FF ".
    std::snprintf(prefix, sizeof prefix, "\n%03X ", n);
    // Only the first entry for the word is found; when a list loops and a word is listed more than
    // once, later entries are never returned.
    size_t at = text.find(prefix);
    // A missing entry returns text that can never equal an expected line, so the comparison fails
    // with a readable message instead of reading out of range.
    if (at == std::string::npos)
        return "(no line for word " + std::to_string(n) + ")";
    // The search starts one past the entry's own leading line feed, so the end found is the next
    // entry's line feed.
    size_t end = text.find('\n', at + 1);
    // Cuts out the entry without either line feed; with the prefix at 0 and the next line feed at
    // 10, for example, it takes 9 characters from 1; the last entry runs to the end of the text.
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// Counts occurrences of piece by restarting one character after each hit, so overlapping hits
// would also count; the pieces used here cannot overlap themselves.
int count(const std::string &text, const std::string &piece)
{
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
    return n;
}

// Hands the list's raw bytes to decodeFrame; the list must stay alive during the call, which a
// temporary in the same full expression does.
void decode(const DisplayList &list) { decodeFrame(list.data()); }

// Runs a case's builder on a fresh list, so case tables can hold builders and every run gets its
// own list.
DisplayList listOf(const Build &build)
{
    DisplayList list;
    build(list);
    return list;
}

// n asteroids of shape 1 at (10 + i, 20), scale 0.
void asteroids(DisplayList &list, int n)
{
    // The x coordinate steps by one so the asteroids are distinct records; shape 1 at scale 0
    // gives AST1 records of radius 60 according to the Objects cases.
    for (int i = 0; i < n; ++i)
        list.asteroid(10 + i, 20, 0, 1);
}

// A base fixture for the parameterised tables: it resets all decoder globals before and after each
// case, so tables, counters, the scale and trace flags never carry from one case into the next.
template <class Case>
class DecoderTable : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { resetEverything(); }
    void TearDown() override { resetEverything(); }
};

// ---------------------------------------------------------------------------------------
// Word 0 decides whether a frame counts; a rejected frame leaves the last one in place.

struct ValidityCase {
    // Case name printed by caseId.
    const char *id;
    // The value that start() writes into word 0 of the frame under test.
    std::uint16_t word0;
    // Whether the decoder must accept the frame.
    bool valid;
};

class Validity : public DecoderTable<ValidityCase> {};

// Decodes an accepted baseline frame with a ship and an asteroid, then a second frame whose word 0
// comes from the case, and checks whether that second frame replaced the baseline or left it
// untouched.
TEST_P(Validity, OnlyTheLowNineBitsOfWordZeroCount)
{
    const ValidityCase &c = GetParam();
    // Frame 1 with a ship sets up known state: the ship ring index at 1, one asteroid record and a
    // SHIP record first in the table.
    decode(DisplayList().frameNumber(1).ship(500, 500, 1, 1).asteroid(100, 200, 0, 1).halt());
    ASSERT_EQ(shipHistoryIndex, 1);
    // The baseline records and the first previousTable tag are saved so that a rejected frame can
    // be shown not to have shifted either table.
    const std::vector<Rec> before = records();
    const std::int32_t previousTag = previousTable[0].tag;

    // The frame under test holds an AST2 at scale 15 (radius 45) and a shot; only its word 0
    // differs between cases.
    decode(DisplayList().start(c.word0).frameNumber(2).asteroid(300, 400, 15, 2).shot(1, 2).halt());

    if (c.valid) {
        // An accepted frame advances FrameCounter and lastFrameNumber to 2 and replaces the
        // records.
        EXPECT_EQ(FrameCounter, 2);
        EXPECT_EQ(lastFrameNumber, 2);
        EXPECT_EQ(records(), (std::vector<Rec>{{TAG_AST2, 300, 400, 45}, {TAG_SHOT, 1, 2, 30}}));
        // The baseline's first record, the ship, has moved to previousTable, so acceptance also
        // rotates the tables.
        EXPECT_EQ(previousTable[0].tag, TAG_SHIP);
        EXPECT_EQ(asteroidCount, 1);
        EXPECT_EQ(ShotAnz, 1);
    } else {
        // A rejected frame keeps FrameCounter, lastFrameNumber and the records of frame 1 and
        // counts no missed frame.
        EXPECT_EQ(FrameCounter, 1);
        EXPECT_EQ(lastFrameNumber, 1);
        EXPECT_EQ(FramesMissed, 0);
        EXPECT_EQ(records(), before);
        EXPECT_EQ(previousTable[0].tag, previousTag);
        // The asteroid and shot counts still read zero after a rejected frame, although the
        // baseline held one asteroid, so these counts are cleared even when the frame is not
        // taken.
        EXPECT_EQ(asteroidCount, 0);
        EXPECT_EQ(ShotAnz, 0);
    }
    // Both outcomes leave no ship and the ring index at 0: the accepted frame has no ship, and a
    // rejected one restarts the ring as well.
    EXPECT_EQ(shipFound, 0);
    EXPECT_EQ(shipHistoryIndex, 0);
}

// The cases accept word 0 exactly when its low nine bits equal 1: 0xE201 and 0xFE01 masked with
// 0x1FF give 1 and pass, while 0xE200 gives 0, 0xE002 gives 2 and 0xFFFF gives 0x1FF, and all
// three are rejected.
INSTANTIATE_TEST_SUITE_P(Decoder, Validity,
                         ::testing::Values(ValidityCase{"jmpl_to_word_1", 0xE001, true},
                                           ValidityCase{"jmpl_to_word_0x201", 0xE201, true},
                                           ValidityCase{"opcode_bits_not_looked_at", 0x0001, true},
                                           ValidityCase{"bits_15_to_9_not_looked_at", 0xFE01, true},
                                           ValidityCase{"zero", 0x0000, false},
                                           ValidityCase{"low_bits_2", 0xE002, false},
                                           ValidityCase{"bit_9_alone", 0xE200, false},
                                           ValidityCase{"all_ones", 0xFFFF, false}),
                         caseId);

// ---------------------------------------------------------------------------------------
// Frame counters over a sequence of frames; -1 stands for an invalid frame.

struct CounterCase {
    // Case name printed by caseId.
    const char *id;
    // Frame numbers decoded in order; -1 makes that frame invalid.
    std::vector<int> frames;
    // Expected FrameCounter after all frames.
    int frameCounter;
    // Expected FramesMissed after all frames.
    int framesMissed;
    // Expected lastFrameNumber after all frames.
    int lastFrameNumber;
};

class Counters : public DecoderTable<CounterCase> {};

// Decodes one halted list per entry, giving it either the frame number or a zeroed word 0, and
// checks the three counters after the last frame.
TEST_P(Counters, CountValidFramesAndGaps)
{
    const CounterCase &c = GetParam();
    for (int number : c.frames) {
        DisplayList list;
        list.halt();
        // A zero word 0 is rejected according to the Validity cases, so such a frame must change
        // none of the counters.
        if (number < 0)
            list.start(0);
        else
            list.frameNumber(number);
        decode(list);
    }
    EXPECT_EQ(FrameCounter, c.frameCounter);
    EXPECT_EQ(FramesMissed, c.framesMissed);
    EXPECT_EQ(lastFrameNumber, c.lastFrameNumber);
}

// The cases show that each accepted frame whose number is not one more than the last, modulo 256
// and starting from 0, counts one missed frame whatever the gap: a first frame 5 counts 1, not 4,
// and 255 then 0 counts nothing for the second frame.
INSTANTIATE_TEST_SUITE_P(
    Decoder, Counters,
    ::testing::Values(CounterCase{"first_frame_1_follows_the_start", {1, 2, 3}, 3, 0, 3},
                      CounterCase{"first_frame_0_counts_missed", {0}, 1, 1, 0},
                      // only the first frame (255, not 1) is missed: 0 follows 255
                      CounterCase{"frame_255_then_0", {255, 0}, 2, 1, 0},
                      // the first frame and the gap from 5 to 7
                      CounterCase{"frame_5_then_7", {5, 7}, 2, 2, 7},
                      CounterCase{"same_number_again_is_missed", {1, 1}, 2, 1, 1},
                      CounterCase{"invalid_frame_counts_nothing", {1, -1, 2}, 2, 0, 2},
                      CounterCase{"invalid_frames_only", {-1, -1}, 0, 0, 0}),
    caseId);

// ---------------------------------------------------------------------------------------
// Objects, their positions and radii.

struct ObjectCase {
    // Case name printed by caseId.
    const char *id;
    // Builds the frame; the builder appends its own HALT.
    Build build;
    // Expected records in table order.
    std::vector<Rec> expected;
    // Expected asteroidCount.
    int asteroids;
    // Expected ShotAnz.
    int shots;
};

class Objects : public DecoderTable<ObjectCase> {};

// Decodes one frame from a reset state, so MaxObjects must equal that frame's record count.
TEST_P(Objects, BecomeRecordsInDrawingOrder)
{
    const ObjectCase &c = GetParam();
    decode(listOf(c.build));
    EXPECT_EQ(records(), c.expected);
    EXPECT_EQ(asteroidCount, c.asteroids);
    EXPECT_EQ(ShotAnz, c.shots);
    EXPECT_EQ(MaxObjects, static_cast<int>(c.expected.size()));
}

// Radius follows kind and scale: asteroid shapes give 60 at scale 0, 45 at scale 15 and 27 at
// scales 14 and 1; a shot is a VCTR with zero displacement and intensity 15 of any opcode, of
// radius 30 at the anchor; intensity 14 or a nonzero displacement makes no record.
INSTANTIATE_TEST_SUITE_P(
    Decoder, Objects,
    ::testing::Values(
        ObjectCase{"ast1_scale_0_radius_60", [](DisplayList &l) { l.asteroid(400, 480, 0, 1).halt(); },
                   {{TAG_AST1, 400, 480, 60}}, 1, 0},
        ObjectCase{"ast2_scale_15_radius_45", [](DisplayList &l) { l.asteroid(400, 480, 15, 2).halt(); },
                   {{TAG_AST2, 400, 480, 45}}, 1, 0},
        ObjectCase{"ast3_scale_14_radius_27", [](DisplayList &l) { l.asteroid(0, 1023, 14, 3).halt(); },
                   {{TAG_AST3, 0, 1023, 27}}, 1, 0},
        ObjectCase{"ast4_scale_1_radius_27", [](DisplayList &l) { l.asteroid(1023, 0, 1, 4).halt(); },
                   {{TAG_AST4, 1023, 0, 27}}, 1, 0},
        ObjectCase{"labs_ignores_bits_10_and_11",
                   [](DisplayList &l) { l.raw(0xAC00 | 480).raw(0x0C00 | 400).jsrl(DVG_ASTEROID_1).halt(); },
                   {{TAG_AST1, 400, 480, 60}}, 1, 0},
        ObjectCase{"ufo_scale_0_with_four_copies", [](DisplayList &l) { l.ufo(500, 300, 0).halt(); },
                   {{TAG_UFO, 500, 300, 60},
                    {TAG_UFO, 524, 300, 60},
                    {TAG_UFO, 500, 276, 60},
                    {TAG_UFO, 476, 300, 60},
                    {TAG_UFO, 500, 324, 60}},
                   0, 0},
        ObjectCase{"shot_opcode_0", [](DisplayList &l) { l.labs(123, 456, 3).vctr(0, 0, 0, 15).halt(); },
                   {{TAG_SHOT, 123, 456, 30}}, 0, 1},
        ObjectCase{"shot_any_opcode", [](DisplayList &l) { l.labs(123, 456, 0).vctr(9, 0, 0, 15).halt(); },
                   {{TAG_SHOT, 123, 456, 30}}, 0, 1},
        ObjectCase{"shot_with_both_sign_bits",
                   [](DisplayList &l) { l.labs(7, 8, 0).raw(0x0400).raw(0xF400).halt(); },
                   {{TAG_SHOT, 7, 8, 30}}, 0, 1},
        ObjectCase{"shot_stands_at_the_anchor_not_the_beam",
                   [](DisplayList &l) { l.labs(100, 100, 0).vctr(9, 10, 10, 5).vctr(0, 0, 0, 15).halt(); },
                   {{TAG_SHOT, 100, 100, 30}}, 0, 1},
        ObjectCase{"dim_dot_is_nothing", [](DisplayList &l) { l.labs(123, 456, 0).vctr(0, 0, 0, 14).halt(); },
                   {}, 0, 0},
        ObjectCase{"bright_line_is_nothing",
                   [](DisplayList &l) { l.labs(123, 456, 0).vctr(0, 1, 0, 15).halt(); }, {}, 0, 0},
        ObjectCase{"characters_and_unknown_calls_are_nothing",
                   [](DisplayList &l) { l.labs(1, 2, 0).jsrl(DVG_CHAR_0).jsrl(0x123).rts().jsrl(0x8F4).halt(); },
                   {}, 0, 0},
        ObjectCase{"kinds_in_drawing_order",
                   [](DisplayList &l) {
                       // Records follow drawing order with the ship among them, while
                       // asteroidCount counts only the two asteroids and ShotAnz only the one
                       // shot.
                       l.asteroid(10, 20, 0, 4).shot(30, 40).asteroid(50, 60, 15, 2).ship(70, 80, 1, 1).halt();
                   },
                   {{TAG_AST4, 10, 20, 60}, {TAG_SHOT, 30, 40, 30}, {TAG_AST2, 50, 60, 45}, {TAG_SHIP, 70, 80, 30}},
                   2, 1}),
    caseId);

// Tracking's trace prints tags straight from memory, so the bytes must spell the name.
TEST(DecoderTags, BytesInMemorySpellTheTag)
{
    // A plain TEST without the fixture resets the globals itself.
    resetEverything();
    decode(DisplayList()
               .asteroid(1, 1, 0, 1)
               .asteroid(1, 1, 0, 2)
               .asteroid(1, 1, 0, 3)
               .asteroid(1, 1, 0, 4)
               .ship(1, 1, 1, 1)
               .shot(1, 1)
               .ufo(1, 1, 0)
               .halt());
    // The expected names in drawing order; the UFO's name fills all four bytes.
    const char *names[] = {"AST1", "AST2", "AST3", "AST4", "SHIP", "SHOT", "UFO!"};
    // The UFO's first record is the seventh, at index 6; its four copies follow it and are not
    // checked. Comparing four bytes with memcmp checks their order in memory, not the tag's
    // integer value.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(std::memcmp(&objectTable[i].tag, names[i], 4), 0) << names[i];
}

// ---------------------------------------------------------------------------------------
// The ship: two ship vectors in a row, facing from the anchor to the beam after the first.

struct ShipCase {
    // Case name printed by caseId.
    const char *id;
    // Builds the frame; the builder appends its own HALT.
    Build build;
    // Whether the frame must yield a ship.
    bool found;      // a SHIP record and shipFound 1
    // Expected ship position.
    double x, y;     // its position
    // Expected facing in dxHistory and dyHistory slot 0.
    double fx, fy;   // its facing vector
    double heading;  // in the program's degrees: atan2 * 57.29577950560105, a hair under 180/pi
};

class Ship : public DecoderTable<ShipCase> {};

// On success the first SHIP record must stand at the anchor with radius 30, one history entry in
// slot 0, its index and shipHistoryIndex at 1, the facing in slot 0 and zeros in all other slots.
TEST_P(Ship, PairMakesTheShipWithItsFacing)
{
    const ShipCase &c = GetParam();
    decode(listOf(c.build));
    if (!c.found) {
        EXPECT_EQ(shipFound, 0);
        for (const Rec &r : records())
            EXPECT_NE(r.tag, TAG_SHIP);
        EXPECT_EQ(shipHistoryIndex, 0);
        return;
    }
    EXPECT_EQ(shipFound, 1);
    int n = 0;
    // Looks for the first SHIP record, since the ship need not be the first record of the frame.
    while (n < tableLength(objectTable) && objectTable[n].tag != TAG_SHIP)
        ++n;
    ASSERT_LT(n, tableLength(objectTable));
    const GameObject &s = objectTable[n];
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.radius, 30);
    EXPECT_EQ(s.historyCount, 1);
    EXPECT_EQ(s.historyIndex, 1);
    EXPECT_EQ(shipHistoryIndex, 1);
    EXPECT_EQ(s.dxHistory[0], c.fx);
    EXPECT_EQ(s.dyHistory[0], c.fy);
    for (int k = 1; k < HISTORY_SIZE; ++k) {
        EXPECT_EQ(s.dxHistory[k], 0.0) << k;
        EXPECT_EQ(s.dyHistory[k], 0.0) << k;
    }
    // The heading is compared within 1e-12 because it is an atan2 result times the program's
    // degree factor.
    EXPECT_NEAR(s.heading, c.heading, 1e-12);
}

// Facing is the beam point after the first ship vector minus the anchor when the pair completes:
// vctr(6,-16,24) at scale 0 has divisor 8 and gives (-2, 3); at scale 15 the divisor is 16, so
// (16, -24) gives (1, -1.5).
INSTANTIATE_TEST_SUITE_P(
    Decoder, Ship,
    ::testing::Values(
        ShipCase{"pair_facing_minus_2_plus_3",
                 [](DisplayList &l) { l.labs(500, 500, 0).vctr(6, -16, 24, 12).vctr(6, -16, 24, 12).halt(); },
                 true, 500, 500, -2, 3, 123.6900675098292},
        ShipCase{"facing_along_x", [](DisplayList &l) { l.ship(10, 20, 5, 1).halt(); }, true, 10, 20, 5, 1,
                 11.309932472543442},
        ShipCase{"facing_down_left", [](DisplayList &l) { l.ship(10, 20, -1, -1).halt(); }, true, 10, 20, -1, -1,
                 -134.99999998237266},
        ShipCase{"scale_15_divides_by_16",
                 [](DisplayList &l) { l.labs(500, 500, 15).vctr(6, 16, -24, 12).vctr(6, 16, 24, 12).halt(); },
                 true, 500, 500, 1, -1.5, -56.30993246666766},
        ShipCase{"dim_vector_between_breaks_the_pair",
                 [](DisplayList &l) {
                     // The middle VCTR has opcode 6 but intensity 7, which is not the ship vector
                     // form, so the pair breaks and no ship is made.
                     l.labs(500, 500, 0).vctr(6, -16, 24, 12).vctr(6, 5, 5, 7).vctr(6, -16, 24, 12).halt();
                 },
                 false, 0, 0, 0, 0, 0},
        ShipCase{"broken_pair_completed_by_one_more_ship_vector",
                 [](DisplayList &l) {
                     // first pair broken; the third vector starts a pair at (504, 509)
                     l.labs(500, 500, 0).vctr(6, -16, 24, 12).vctr(9, 5, 5, 7).vctr(6, 8, 8, 12).vctr(6, 8, 8, 12).halt();
                 },
                 true, 500, 500, 4, 9, 66.03751101679912},
        ShipCase{"zero_part_is_no_ship_vector_and_breaks_the_pair",
                 [](DisplayList &l) {
                     // A ship-shaped vector with a zero x part is not a ship vector, so it breaks
                     // the pair.
                     l.labs(500, 500, 0).vctr(6, -16, 24, 12).vctr(6, 0, 24, 12).vctr(6, -16, 24, 12).halt();
                 },
                 false, 0, 0, 0, 0, 0},
        ShipCase{"opcode_5_is_no_ship_vector",
                 [](DisplayList &l) { l.labs(500, 500, 0).vctr(5, -16, 24, 12).vctr(5, -16, 24, 12).halt(); },
                 false, 0, 0, 0, 0, 0},
        ShipCase{"short_vector_call_and_shot_keep_the_pair",
                 [](DisplayList &l) {
                     // A short vector, a call and a shot between the two ship vectors do not break
                     // the pair; the facing stays the first vector's (8, 8) / 8 = (1, 1).
                     l.labs(500, 500, 0).vctr(6, 8, 8, 12).svec(0, 1, 1, 4).jsrl(DVG_CHAR_0).vctr(0, 0, 0, 15)
                         .vctr(6, 8, 8, 12).halt();
                 },
                 true, 500, 500, 1, 1, 44.99999999412422},
        ShipCase{"short_vector_before_the_pair_moves_the_remembered_point",
                 [](DisplayList &l) {
                     // SVEC scale 3 at skal 0: (16, -16) before the first ship vector's (1, 1)
                     l.labs(500, 500, 0).svec(3, 1, -1, 0).vctr(6, 8, 8, 12).vctr(6, 8, 8, 12).halt();
                 },
                 true, 500, 500, 17, -15, -41.42366561959385},
        ShipCase{"labs_between_moves_the_anchor",
                 [](DisplayList &l) {
                     // remembered (501, 501); the ship stands at the new anchor (490, 480)
                     l.labs(500, 500, 0).vctr(6, 8, 8, 12).labs(490, 480, 0).vctr(6, 8, 8, 12).halt();
                 },
                 true, 490, 480, 11, 21, 62.354024628119575},
        ShipCase{"second_ship_of_a_frame_ignored",
                 [](DisplayList &l) { l.ship(100, 100, 1, 1).ship(200, 200, -3, 2).halt(); }, true, 100, 100, 1, 1,
                 44.99999999412422}),
    caseId);

// The facing ring advances once per frame with a ship record, and starts again at slot 0
// after a frame without ship, an invalid frame, or a ship that found no free record.
TEST(DecoderShipRing, SlotFollowsTheFramesWithAShip)
{
    // A plain TEST that walks a fixed sequence of frames through one reset state and checks after
    // each frame which ring slot holds the facing (2, 1) and what shipHistoryIndex became.
    resetEverything();
    // Kinds of frame: a ship, no ship, a zero word 0, or a ship after the table is already full.
    enum Kind { SHIP, NO_SHIP, INVALID, SHIP_NO_ROOM };
    const struct {
        Kind kind;
        // The slot holding (2, 1) this frame, or -1 when the frame leaves no ship record.
        int slot;        // ring slot of this frame's ship record, -1: none
        // Expected shipHistoryIndex, which is also the record's historyIndex.
        int indexAfter;  // shipHistoryIndex after the frame
    } steps[] = {
        {SHIP, 0, 1},    {SHIP, 1, 2},    {SHIP, 2, 3},    {NO_SHIP, -1, 0}, {SHIP, 0, 1},       {INVALID, -1, 0},
        {SHIP, 0, 1},    {SHIP, 1, 2},    {SHIP_NO_ROOM, -1, 2}, {SHIP, 2, 3},  {SHIP, 3, 4},   {SHIP, 4, 5},
        {SHIP, 5, 6},    {SHIP, 6, 7},    {SHIP, 7, 0},    {SHIP, 0, 1},
    };
    // Counts steps only for the trace label.
    int step = 0;
    for (const auto &s : steps) {
        DisplayList list;
        // A zero word 0 makes the frame invalid, which per the table sends the index back to 0.
        if (s.kind == INVALID)
            list.start(0);
        // Filling all MAX_OBJECTS records first leaves the ship without a record; the table
        // expects the index to stay at 2 and the next ship to use slot 2.
        if (s.kind == SHIP_NO_ROOM)
            asteroids(list, MAX_OBJECTS);
        if (s.kind != NO_SHIP)
            list.ship(300, 300, 2, 1);
        list.halt();
        decode(list);
        // The trace is set before the checks so that any failure names its step.
        SCOPED_TRACE("step " + std::to_string(step++));
        EXPECT_EQ(shipHistoryIndex, s.indexAfter);
        if (s.slot < 0)
            continue;
        // Frames with a ship draw nothing else, so the ship is always the first record; the
        // table's wrap from slot 7 back to 0 assumes HISTORY_SIZE is 8.
        const GameObject &ship = objectTable[0];
        ASSERT_EQ(ship.tag, TAG_SHIP);
        EXPECT_EQ(ship.historyIndex, s.indexAfter);
        for (int k = 0; k < HISTORY_SIZE; ++k) {
            // Only the current slot holds the facing; every other slot of this frame's record must
            // be zero.
            EXPECT_EQ(ship.dxHistory[k], k == s.slot ? 2.0 : 0.0) << k;
            EXPECT_EQ(ship.dyHistory[k], k == s.slot ? 1.0 : 0.0) << k;
        }
    }
    resetEverything();
}

// ---------------------------------------------------------------------------------------
// The UFO's four copies, wrapped onto the screen (1024 itself stays).

struct UfoCase {
    // Case name printed by caseId.
    const char *id;
    // The UFO's position and scale.
    int x, y, scale;
    // Expected records: the UFO and its four copies.
    std::vector<Rec> expected;
};

class UfoCopies : public DecoderTable<UfoCase> {};

// Copies are at (x+d, y), (x, y-d), (x-d, y) and (x, y+d), where d is 18 at scale 15, 24 at scale
// 0 and 10 at scale 1; a UFO never raises asteroidCount.
TEST_P(UfoCopies, WrapAtTheEdges)
{
    const UfoCase &c = GetParam();
    decode(DisplayList().ufo(c.x, c.y, c.scale).halt());
    EXPECT_EQ(records(), c.expected);
    EXPECT_EQ(asteroidCount, 0);
}

// Wrapping keeps 1024 but reduces larger values by 1024 and adds 1024 to negative ones: 1010+18 =
// 1028 becomes 4, 1006+18 = 1024 stays, 10-18 = -8 becomes 1016, and 1023+24 = 1047 becomes 23.
INSTANTIATE_TEST_SUITE_P(
    Decoder, UfoCopies,
    ::testing::Values(
        UfoCase{"x_1010_copy_at_4", 1010, 500, 15,
                {{TAG_UFO, 1010, 500, 45}, {TAG_UFO, 4, 500, 45}, {TAG_UFO, 1010, 482, 45}, {TAG_UFO, 992, 500, 45},
                 {TAG_UFO, 1010, 518, 45}}},
        UfoCase{"x_1006_copy_stays_at_1024", 1006, 500, 15,
                {{TAG_UFO, 1006, 500, 45}, {TAG_UFO, 1024, 500, 45}, {TAG_UFO, 1006, 482, 45}, {TAG_UFO, 988, 500, 45},
                 {TAG_UFO, 1006, 518, 45}}},
        UfoCase{"y_10_copy_below_zero_wraps", 500, 10, 15,
                {{TAG_UFO, 500, 10, 45}, {TAG_UFO, 518, 10, 45}, {TAG_UFO, 500, 1016, 45}, {TAG_UFO, 482, 10, 45},
                 {TAG_UFO, 500, 28, 45}}},
        UfoCase{"x_0_scale_0_offset_24", 0, 1023, 0,
                {{TAG_UFO, 0, 1023, 60}, {TAG_UFO, 24, 1023, 60}, {TAG_UFO, 0, 999, 60}, {TAG_UFO, 1000, 1023, 60},
                 {TAG_UFO, 0, 23, 60}}},
        UfoCase{"scale_1_offset_10", 1020, 1020, 1,
                {{TAG_UFO, 1020, 1020, 27}, {TAG_UFO, 6, 1020, 27}, {TAG_UFO, 1020, 1010, 27},
                 {TAG_UFO, 1010, 1020, 27}, {TAG_UFO, 1020, 6, 27}}}),
    caseId);

// ---------------------------------------------------------------------------------------
// 64 records at most; a UFO near the end keeps the copies that fit and the walk goes on.

struct LimitCase {
    // Case name printed by caseId.
    const char *id;
    // Count of AST1 records drawn before the rest; may exceed MAX_OBJECTS.
    int earlier;              // asteroids drawn first
    Build then;               // what follows them
    std::vector<Rec> tail;    // the records after the earlier asteroids
    // Expected asteroidCount.
    int asteroids;
    // Expected ShotAnz.
    int shots;
    // Expected shipFound.
    int ships;
};

class Limits : public DecoderTable<LimitCase> {};

// Draws the earlier asteroids, then the case's further drawing, and checks only the records that
// follow the asteroids which fit, along with the counts.
TEST_P(Limits, NeverMoreThan64Records)
{
    const LimitCase &c = GetParam();
    DisplayList list;
    asteroids(list, c.earlier);
    c.then(list);
    list.halt();
    decode(list);

    const std::vector<Rec> all = records();
    const int used = static_cast<int>(all.size());
    // At least the asteroids that fit must have become records before the tail is compared.
    ASSERT_GE(used, std::min(c.earlier, MAX_OBJECTS));
    // The tail starts after min(earlier, MAX_OBJECTS) records, since 65 asteroids still fill only
    // 64.
    EXPECT_EQ(std::vector<Rec>(all.begin() + std::min(c.earlier, MAX_OBJECTS), all.end()), c.tail);
    // MaxObjects equals the record count because each case decodes a single frame after a reset.
    EXPECT_EQ(MaxObjects, used);
    EXPECT_EQ(asteroidCount, c.asteroids);
    EXPECT_EQ(ShotAnz, c.shots);
    EXPECT_EQ(shipFound, c.ships);
}

// A full table needs no end mark; a shot and ship without room are still counted; a UFO keeps as
// many of its five records as fit (59 gives 5, 60 gives 4, 62 gives 2, 63 gives 1, 64 gives none)
// and the walk reaches the shot after it.
INSTANTIATE_TEST_SUITE_P(
    Decoder, Limits,
    ::testing::Values(
        LimitCase{"64_asteroids_fill_without_terminator", 64, [](DisplayList &) {}, {}, 64, 0, 0},
        LimitCase{"asteroid_65_dropped", 65, [](DisplayList &) {}, {}, 64, 0, 0},
        LimitCase{"shot_and_ship_without_room_still_counted", 64,
                  [](DisplayList &l) { l.shot(5, 5).ship(6, 6, 1, 1); }, {}, 64, 1, 1},
        LimitCase{"ufo_after_59_takes_the_last_five", 59, [](DisplayList &l) { l.ufo(500, 500, 15).shot(5, 5); },
                  {{TAG_UFO, 500, 500, 45}, {TAG_UFO, 518, 500, 45}, {TAG_UFO, 500, 482, 45},
                   {TAG_UFO, 482, 500, 45}, {TAG_UFO, 500, 518, 45}},
                  59, 1, 0},
        // used to end the run; now the copies that fit, and the walk goes on to the shot
        LimitCase{"ufo_after_60_keeps_three_copies", 60, [](DisplayList &l) { l.ufo(500, 500, 15).shot(5, 5); },
                  {{TAG_UFO, 500, 500, 45}, {TAG_UFO, 518, 500, 45}, {TAG_UFO, 500, 482, 45}, {TAG_UFO, 482, 500, 45}},
                  60, 1, 0},
        LimitCase{"ufo_after_62_keeps_one_copy", 62, [](DisplayList &l) { l.ufo(500, 500, 15).shot(5, 5); },
                  {{TAG_UFO, 500, 500, 45}, {TAG_UFO, 518, 500, 45}}, 62, 1, 0},
        LimitCase{"ufo_after_63_alone", 63, [](DisplayList &l) { l.ufo(500, 500, 15).asteroid(1, 1, 0, 1); },
                  {{TAG_UFO, 500, 500, 45}}, 63, 0, 0},
        LimitCase{"ufo_after_64_dropped", 64, [](DisplayList &l) { l.ufo(500, 500, 15); }, {}, 64, 0, 0}),
    caseId);

// The largest count of any frame survives smaller frames.
TEST(DecoderMaxObjects, KeepsTheLargestFrame)
{
    // A plain TEST decoding three frames in a row from one reset state.
    resetEverything();
    const struct {
        Build build;
        int maxObjects;
    } frames[] = {
        {[](DisplayList &l) { asteroids(l, 3); }, 3},
        {[](DisplayList &l) { l.ufo(1, 1, 0).shot(2, 2).shot(3, 3); }, 7},
        {[](DisplayList &l) { asteroids(l, 2); }, 7},
    };
    // listOf gives the builder's list, and the HALT is appended here because these builders do not
    // add one.
    for (const auto &f : frames) {
        DisplayList list = listOf(f.build);
        list.halt();
        decode(list);
        EXPECT_EQ(MaxObjects, f.maxObjects);
    }
    resetEverything();
}

// ---------------------------------------------------------------------------------------
// The tables across frames, and skal outliving its frame.

TEST(DecoderTables, PreviousTableKeepsWhatTheCycleWroteAndAnEmptyFrameClears)
{
    // Decodes one frame, edits its first record by hand as a decision cycle might, then decodes an
    // empty frame and checks both tables.
    resetEverything();
    decode(DisplayList().asteroid(100, 200, 0, 3).halt());
    objectTable[0].kolf = 1;
    objectTable[0].fireLock = 5;
    objectTable[0].historyIndex = 3;
    objectTable[0].dxHistory[2] = -4;
    // A copy taken before the next decode; only its first RECORD_HEAD_SIZE bytes are compared.
    const GameObject kept = objectTable[0];

    decode(DisplayList().frameNumber(2).halt());

    // The end mark reads as a cleared record with no path.
    GameObject cleared{};
    // A zeroed record whose pathForm is PATH_NONE, which is what the table's end mark must equal
    // over the compared bytes.
    cleared.pathForm = PATH_NONE;
    EXPECT_EQ(std::memcmp(&objectTable[0], &cleared, RECORD_HEAD_SIZE), 0);
    EXPECT_EQ(tableLength(objectTable), 0);
    // The last path point of the end mark reads 0.
    EXPECT_EQ(pathPointX(objectTable[0], PATH_LENGTH - 1), 0);
    // The edited record reaches previousTable with its hand-set fields, so the rotation copies the
    // record as it stands after the cycle.
    EXPECT_EQ(std::memcmp(&previousTable[0], &kept, RECORD_HEAD_SIZE), 0);
    EXPECT_EQ(previousTable[0].kolf, 1);
    EXPECT_EQ(previousTable[0].fireLock, 5);
    // A zero tag after the one moved record marks the end of previousTable.
    EXPECT_EQ(previousTable[1].tag, 0);
    resetEverything();
}

TEST(DecoderTables, ScaleOfTheLastLabsOutlivesItsFrame)
{
    resetEverything();
    // A frame holding only a LABS at scale 15 sets the scale and adds no record.
    decode(DisplayList().labs(1, 1, 15).halt());
    // The second frame calls the asteroid shape with no LABS of its own, so it uses the scale left
    // from the first frame.
    decode(DisplayList().frameNumber(2).jsrl(DVG_ASTEROID_1).halt());
    ASSERT_EQ(tableLength(objectTable), 1);
    // Radius 45 matches an AST1 at scale 15.
    EXPECT_EQ(objectTable[0].radius, 45);
    EXPECT_EQ(skal, 15);
    resetEverything();
}

// ---------------------------------------------------------------------------------------
// Control flow: jumps, the end of the list, and lists whose jumps loop.

struct WalkCase {
    // Case name printed by caseId.
    const char *id;
    // Builds the whole list, which may or may not have a HALT.
    Build build;
    // Expected records after the walk.
    std::vector<Rec> expected;
    int instructions;         // listing entries
    const char *lastLine;     // the last listing entry
};

class Walk : public DecoderTable<WalkCase> {};

// Captures the listing while decoding; since each entry starts with a line feed, counting line
// feeds counts entries, and the text after the last line feed is the last entry.
TEST_P(Walk, FollowsTheListToItsEnd)
{
    const WalkCase &c = GetParam();
    TraceCapture trace(TRACE_LISTING);
    decode(listOf(c.build));
    std::string text = trace.text();
    EXPECT_EQ(records(), c.expected);
    EXPECT_EQ(count(text, "\n"), c.instructions);
    // rfind returning npos plus one gives 0, so a listing with no line feed would be compared
    // whole.
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.lastLine);
}

// Entries stop at a HALT; a jump uses only the low nine bits (0xE40 reaches 0x40); walks that keep
// going stop after 513 entries with at most 64 records; a list with no HALT reads every word pair
// up to 511, 256 entries.
INSTANTIATE_TEST_SUITE_P(
    Decoder, Walk,
    ::testing::Values(
        WalkCase{"jmpl_to_0x40",
                 [](DisplayList &l) { l.jmpl(0x40).asteroid(1, 1, 0, 1).halt().at(0x40).asteroid(2, 3, 0, 2).halt(); },
                 {{TAG_AST2, 2, 3, 60}}, 4, "043 B000      HALT "},
        WalkCase{"jmpl_ignores_bits_11_to_9",
                 [](DisplayList &l) { l.jmpl(0xE40).halt().at(0x40).asteroid(2, 3, 0, 2).halt(); },
                 {{TAG_AST2, 2, 3, 60}}, 4, "043 B000      HALT "},
        WalkCase{"jmpl_back_to_word_0", [](DisplayList &l) { l.asteroid(7, 7, 0, 1).raw(0xC000).jmpl(0); },
                 // words 1, 3, 4, 5, then word 0 (JMPL 1) and round again: the 513th
                 // instruction is the one at word 4
                 std::vector<Rec>(64, Rec{TAG_AST1, 7, 7, 60}), 513, "004 C000      JSRL *** 0000 - skal  0"},
        WalkCase{"no_halt_runs_to_word_511", [](DisplayList &) {},
                 {}, 256,
                 // the last VCTR takes frame number 1 and the spare byte as its second word
                 "1FF 0000 0001 VCTR dx=   0.00, dy=   0.00 div=512.0 intens= 0"},
        WalkCase{"labs_at_511_reads_frame_number_and_spare",
                 [](DisplayList &l) { l.jmpl(0x1FF).at(0x1FF).raw(0xA1E0).frameNumber(0x90).spare(0x31); }, {}, 2,
                 "1FF A1E0 3190 LABS  x= 400.00,  y= 480.00 skal= 3"},
        WalkCase{"jump_to_itself_stops_after_513", [](DisplayList &l) { l.jmpl(1); }, {}, 513,
                 "001 E001      JMPL loc 0001"},
        WalkCase{"looping_list_keeps_what_it_saw", [](DisplayList &l) { l.asteroid(9, 9, 15, 4).jmpl(1); },
                 std::vector<Rec>(64, Rec{TAG_AST4, 9, 9, 45}), 513, "004 E001      JMPL loc 0001"}),
    caseId);

// The run goes on after a looping frame: the next frame decodes normally.
TEST(DecoderWalk, LoopingFrameDoesNotStopTheNextOne)
{
    // A plain TEST: first a frame that only jumps to itself, then a normal frame.
    resetEverything();
    decode(DisplayList().jmpl(1));
    decode(DisplayList().frameNumber(2).shot(4, 4).halt());
    // FrameCounter reaches 2, so the looping frame was still counted as valid, and the next
    // frame's shot replaces its records.
    EXPECT_EQ(FrameCounter, 2);
    EXPECT_EQ((records()), (std::vector<Rec>{{TAG_SHOT, 4, 4, 30}}));
    resetEverything();
}

// ---------------------------------------------------------------------------------------
// The listing: one entry per instruction, in the program's own words.

TEST(DecoderListing, EveryKindOfInstruction)
{
    // A plain TEST that decodes one list using every kind of instruction and compares the whole
    // listing text with the expected entries.
    resetEverything();
    TraceCapture trace(TRACE_LISTING);
    decode(DisplayList()
               .labs(400, 480, 0)       // 001
               .jsrl(DVG_ASTEROID_1)    // 003
               .jsrl(DVG_CHAR_0)        // 004
               .jsrl(0x123)             // 005
               .rts()                   // 006
               .vctr(0, 0, 0, 15)       // 007
               .vctr(6, -16, 24, 12)    // 009
               .svec(1, -1, 2, 5)       // 00B
               .vctr(6, 8, 8, 12)       // 00C
               .vctr(9, -5, 0, 7)       // 00E
               .jsrl(DVG_UFO)           // 010
               .jmpl(0x13)              // 011
               .jsrl(DVG_ASTEROID_2)    // 012, jumped over
               .halt());                // 013
    // Each entry has the word address, one or two instruction words and a decoded form; a
    // zero-length bright vector is listed as SHOT and marked *; the first ship vector shows the
    // beam point spx/spy (400-2, 480+3) and the second shows the remembered facing orx/ory.
    EXPECT_EQ(trace.text(),
              "\n001 A1E0 0190 LABS  x= 400.00,  y= 480.00 skal= 0"
              "\n003 C8F3      JSRL *** Asteroid Typ 1 - skal  0"
              "\n004 CADD      JSRL *** 0ADD - skal  0 - '0'"
              "\n005 C123      JSRL *** 0123 - skal  0"
              "\n006 D000 "
              "\n007 0000 F000 SHOT  x= 400.00,  y= 480.00 div=512.0 intens=15 *"
              "\n009 6018 C410 SHIP dx=  -2.00, dy=   3.00 div=  8.0 intens=12 spx= 398.00 spy= 483.00"
              "\n00B FA55      SVEC dx=  -4.00, dy=   8.00 div= 64.0 intens= 5"
              "\n00C 6008 C008 SHIP dx=   1.00, dy=   1.00 div=  8.0 intens=12 orx=  -2.00 ory=   3.00"
              "\n00E 9000 7405 VCTR dx=  -5.00, dy=   0.00 div=  1.0 intens= 7"
              "\n010 C929      JSRL *** UFO - skal  0 ------------"
              "\n011 E013      JMPL loc 0013"
              "\n013 B000      HALT ");
    // Every record stands at the LABS point, since shots and ships take the anchor and the calls
    // do not move it.
    EXPECT_EQ(records(), (std::vector<Rec>{{TAG_AST1, 400, 480, 60},
                                           {TAG_SHOT, 400, 480, 30},
                                           {TAG_SHIP, 400, 480, 30},
                                           {TAG_UFO, 400, 480, 60},
                                           {TAG_UFO, 424, 480, 60},
                                           {TAG_UFO, 400, 456, 60},
                                           {TAG_UFO, 376, 480, 60},
                                           {TAG_UFO, 400, 504, 60}}));
    resetEverything();
}

// Divisors of long and short vectors at the scale a LABS at word 1 sets, and where the
// beam has been led, read from the listing entry of one word.
struct VectorCase {
    // Case name printed by caseId.
    const char *id;
    // Builds the list without HALT; the test appends one.
    Build build;
    // Word address whose listing entry is compared.
    int word;
    // Expected entry without its leading line feed.
    const char *line;
};

class Vectors : public DecoderTable<VectorCase> {};

// Decodes the list with the listing on and compares the single entry at the case's word.
TEST_P(Vectors, ListingShowsDisplacementAndDivisor)
{
    const VectorCase &c = GetParam();
    TraceCapture trace(TRACE_LISTING);
    DisplayList list = listOf(c.build);
    list.halt();
    decode(list);
    EXPECT_EQ(listingLine(trace.text(), c.word), c.line);
}

// A LABS to (0, 0) at the given scale, then the rest of the list.
Build afterLabs(int scale, Build rest)
{
    // The lambda captures scale and rest by value, so the Build it returns stays usable after
    // afterLabs has returned.
    return [scale, rest](DisplayList &l) {
        // The LABS fills words 1 and 2, which puts the vector under test at word 3.
        l.labs(0, 0, scale);
        rest(l);
    };
}

// Long vectors fit a divisor of 2 to the power ((9 - op - skal) mod 16), e.g. op 0 at skal 10
// gives 2^15 = 32768; short vectors divide 256 × value by 2^(7 - (scale + skal) mod 4), e.g. 3 ×
// 256 / 16 = 48; the beam sums displacements: (100,200)+(10,-20)+(16,-16).
INSTANTIATE_TEST_SUITE_P(
    Decoder, Vectors,
    ::testing::Values(
        VectorCase{"vctr_op9_skal0_div1", afterLabs(0, [](DisplayList &l) { l.vctr(9, 3, -5, 7); }), 3,
                   "003 9405 7003 VCTR dx=   3.00, dy=  -5.00 div=  1.0 intens= 7"},
        VectorCase{"vctr_op6_skal0_div8", afterLabs(0, [](DisplayList &l) { l.vctr(6, 24, 16, 3); }), 3,
                   "003 6010 3018 VCTR dx=   3.00, dy=   2.00 div=  8.0 intens= 3"},
        VectorCase{"vctr_op6_skal15_div16", afterLabs(15, [](DisplayList &l) { l.vctr(6, 24, -16, 3); }), 3,
                   "003 6410 3018 VCTR dx=   1.50, dy=  -1.00 div= 16.0 intens= 3"},
        VectorCase{"vctr_op0_skal0_div512", afterLabs(0, [](DisplayList &l) { l.vctr(0, 1023, 512, 1); }), 3,
                   "003 0200 13FF VCTR dx=   2.00, dy=   1.00 div=512.0 intens= 1"},
        VectorCase{"vctr_op9_skal15_div2", afterLabs(15, [](DisplayList &l) { l.vctr(9, 7, 0, 1); }), 3,
                   "003 9000 1007 VCTR dx=   3.50, dy=   0.00 div=  2.0 intens= 1"},
        VectorCase{"vctr_op0_skal9_div1", afterLabs(9, [](DisplayList &l) { l.vctr(0, 3, 4, 2); }), 3,
                   "003 0004 2003 VCTR dx=   3.00, dy=   4.00 div=  1.0 intens= 2"},
        VectorCase{"vctr_op0_skal10_div32768", afterLabs(10, [](DisplayList &l) { l.vctr(0, 1023, 0, 1); }), 3,
                   "003 0000 13FF VCTR dx=   0.03, dy=   0.00 div=32768.0 intens= 1"},
        VectorCase{"vctr_bit_11_ignored", afterLabs(0, [](DisplayList &l) { l.raw(0x9805).raw(0x7803); }), 3,
                   "003 9805 7803 VCTR dx=   3.00, dy=   5.00 div=  1.0 intens= 7"},
        VectorCase{"svec_scale0_div128", afterLabs(0, [](DisplayList &l) { l.svec(0, 3, -2, 9); }), 3,
                   "003 F693      SVEC dx=   6.00, dy=  -4.00 div=128.0 intens= 9"},
        VectorCase{"svec_scale1_div64", afterLabs(0, [](DisplayList &l) { l.svec(1, 1, 1, 0); }), 3,
                   "003 F901      SVEC dx=   4.00, dy=   4.00 div= 64.0 intens= 0"},
        VectorCase{"svec_scale2_div32", afterLabs(0, [](DisplayList &l) { l.svec(2, 1, 1, 0); }), 3,
                   "003 F109      SVEC dx=   8.00, dy=   8.00 div= 32.0 intens= 0"},
        VectorCase{"svec_scale3_div16", afterLabs(0, [](DisplayList &l) { l.svec(3, 1, -1, 15); }), 3,
                   "003 FDF9      SVEC dx=  16.00, dy= -16.00 div= 16.0 intens=15"},
        VectorCase{"svec_skal1_wraps_scale3_to_div128", afterLabs(1, [](DisplayList &l) { l.svec(3, 1, 1, 0); }), 3,
                   "003 F909      SVEC dx=   2.00, dy=   2.00 div=128.0 intens= 0"},
        VectorCase{"svec_skal2_makes_scale1_div16", afterLabs(2, [](DisplayList &l) { l.svec(1, 3, 3, 0); }), 3,
                   "003 FB03      SVEC dx=  48.00, dy=  48.00 div= 16.0 intens= 0"},
        VectorCase{"beam_follows_long_and_short_vectors",
                   [](DisplayList &l) { l.labs(100, 200, 0).vctr(9, 10, -20, 5).svec(3, 1, 1, 0).vctr(0, 0, 0, 15); },
                   6, "006 0000 F000 SHOT  x= 126.00,  y= 196.00 div=512.0 intens=15 *"},
        VectorCase{"labs_sets_the_beam_again",
                   [](DisplayList &l) { l.labs(100, 200, 0).vctr(9, 10, -20, 5).labs(3, 4, 0).vctr(0, 0, 0, 15); },
                   7, "007 0000 F000 SHOT  x=   3.00,  y=   4.00 div=512.0 intens=15 *"}),
    caseId);

// ---------------------------------------------------------------------------------------
// The frame dump at the HALT: twice the HALT's word counter, up to a multiple of 16.

struct DumpCase {
    // Case name printed by caseId.
    const char *id;
    // Word address of the HALT.
    int haltWord;
    // Expected dump length in bytes.
    int bytes;
};

class FrameDump : public DecoderTable<DumpCase> {};

// Dumps the frame with a fixed clock and checks the heading, the number of hex lines and the
// offset of the last line.
TEST_P(FrameDump, CoversTheListUpToTheHalt)
{
    const DumpCase &c = GetParam();
    // A fixed time makes the heading read exactly "t= 7, 42".
    fakePlatform.utcSecond = 7;
    fakePlatform.utcMillisecond = 42;
    TraceCapture trace(TRACE_FRAME_DUMP | TRACE_DUMP_HEX);
    DisplayList list;
    // A jump at word 1 puts the HALT at the case's word; a HALT at word 1 needs no jump.
    if (c.haltWord != 1)
        list.jmpl(c.haltWord).at(c.haltWord);
    decode(list.halt().frameNumber(9));
    std::string text = trace.text();
    // rfind starting at position 0 equals 0 only when the text begins with the heading.
    EXPECT_EQ(text.rfind("\r\n\n'Frame 9 t= 7, 42':", 0), 0u) << text.substr(0, 40);
    // One "\r\n<" per 16-byte line: twice the HALT word rounded up to 16 gives 14 to 16 for word
    // 7, exactly 16 for word 8 (so that HALT's own bytes fall outside), 18 to 32 for word 9 and
    // 1022 to 1024 for word 511.
    EXPECT_EQ(count(text, "\r\n<"), c.bytes / 16);
    char last[16];
    // The last line's offset, four hex digits, is the length minus 16.
    std::snprintf(last, sizeof last, "\r\n<%04X>", c.bytes - 16);
    EXPECT_NE(text.find(last), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Decoder, FrameDump,
                         ::testing::Values(DumpCase{"halt_at_1", 1, 16}, DumpCase{"halt_at_7", 7, 16},
                                           DumpCase{"halt_at_8_on_a_boundary_left_out", 8, 16},
                                           DumpCase{"halt_at_9", 9, 32}, DumpCase{"halt_at_0x40", 0x40, 128},
                                           DumpCase{"halt_at_511", 0x1FF, 1024}),
                         caseId);

struct DumpFlagsCase {
    // Case name printed by caseId.
    const char *id;
    // The trace flags to capture with.
    int flags;
    // Whether a listing entry must appear.
    bool listing;
    // Whether the dump heading must appear.
    bool heading;
    // Whether a hex dump line must appear.
    bool hexLines;
};

class DumpFlags : public DecoderTable<DumpFlagsCase> {};

// Decodes one LABS frame under each set of flags and checks which of the three kinds of output
// appear.
TEST_P(DumpFlags, EachPartNeedsItsBit)
{
    const DumpFlagsCase &c = GetParam();
    TraceCapture trace(c.flags);
    decode(DisplayList().labs(1, 2, 0).halt());
    std::string text = trace.text();
    EXPECT_EQ(text.find("LABS") != std::string::npos, c.listing) << text;
    EXPECT_EQ(text.find("'Frame 1 t=") != std::string::npos, c.heading) << text;
    EXPECT_EQ(text.find("\r\n<0000>") != std::string::npos, c.hexLines) << text;
}

// Value 2 alone gives the listing and 4 alone the dump heading; 1 alone prints nothing, and hex
// lines appear only when 1 and 4 are both set.
INSTANTIATE_TEST_SUITE_P(Decoder, DumpFlags,
                         ::testing::Values(DumpFlagsCase{"none", 0, false, false, false},
                                           DumpFlagsCase{"hex_bit_alone", 1, false, false, false},
                                           DumpFlagsCase{"listing_alone", 2, true, false, false},
                                           DumpFlagsCase{"dump_heading_only", 4, false, true, false},
                                           DumpFlagsCase{"dump_with_hex", 5, false, true, true},
                                           DumpFlagsCase{"everything", 31, true, true, true}),
                         caseId);

// Turns every trace flag on without capturing any trace output; decoding must still run normally
// and find the ship.
TEST(DecoderListing, NothingWithoutATraceFile)
{
    resetEverything();
    traceFlags = 31;
    decode(DisplayList().ship(5, 5, 1, 1).halt());
    EXPECT_EQ(shipFound, 1);
    resetEverything();
}

// ---------------------------------------------------------------------------------------
// The whole program on the fake platform: the statistics are the decoder's.

TEST(DecoderInTheRun, StatisticsCountDecodedFrames)
{
    // A plain TEST that runs the whole player on the fake platform, answers each send with a frame
    // and reads the statistics back from the console.
    resetEverything();
    // The console output goes to a temporary file so that it can be read back after the run.
    std::FILE *console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    consoleOut = console;
    fakePlatform.secondsPerCalendarRead = 100;   // the run ends after its seventh frame
    int number = 0;
    // Each datagram the player sends is answered with one frame, numbered by the count of sends so
    // far.
    fakePlatform.onSend = [&number](const FakeDatagram &) {
        ++number;
        // frame 4 is lost on the way; the others carry a UFO and two asteroids
        if (number == 4)
            ++number;
        DisplayList list;
        // A UFO's five records plus two asteroids give 7 records per frame, the expected
        // MaxObjects.
        list.frameNumber(number).ufo(500, 500, 0).asteroid(10, 10, 0, 1).asteroid(20, 20, 0, 2).halt();
        // The frame's bytes are copied into the fake platform's incoming queue.
        fakePlatform.incoming.emplace_back(list.bytes().begin(), list.bytes().end());
    };
    char name[] = "asteroids-player";
    char *argv[] = {name, nullptr};
    // The player must end its run with status 0.
    EXPECT_EQ(playerMain(1, argv), 0);

    // Flushing and rewinding are needed before the same file can be read back from its start.
    std::fflush(console);
    std::rewind(console);
    std::string out;
    for (int ch; (ch = std::fgetc(console)) != EOF;)
        out += static_cast<char>(ch);
    std::fclose(console);
    // The console is pointed back at stderr so that later output does not go to the closed file.
    consoleOut = stderr;
    // Each statistic must appear as a whole line with this exact spacing.
    EXPECT_NE(out.find("\nMaxObjects   = 7\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nFrameCounter = 7\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nFramesMissed = 1\n"), std::string::npos) << out;
    resetEverything();
}

} // namespace
