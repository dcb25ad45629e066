// bare_call_test.cpp -- the copyright line's bare call read by the player, against the list with a LABS before it
//
// The arcade program calls the copyright subroutine without a LABS of its own: the
// subroutine places itself, and the call stands right after the last object.  The
// player meets that on the real machine only.  Here the player's whole cycle plays the
// model's frames twice from a fresh start: as drawn (the bare call), and with a
// LABS (400, 134) at scale 1 put back before the call.  Its objects and keys must be the
// same frame by frame; its -T=2 listing may only lose that LABS, show the call at the
// scale of the LABS before it, and number the words after it two lower.
#include "cycle/cycle.h"
#include "decode/decoder.h"
#include "decode/objects.h"
#include "game_fixture.h"
#include "run/run.h"
#include "trace/trace.h"
#include "support/case_id.h"
#include "support/dvg.h"
#include "wire/rom.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using game::Asteroid, game::Game, game::Phase, game::ShipState, game::gameDraw, game::gameInit,
      game::gameStep;

namespace {

using case_print::PrintTo;

constexpr int COPYRIGHT = ROM_COPYRIGHT;
constexpr int LABS_WORD_1 = 0xA000 | 134;        // LABS (400, 134) at scale 1
constexpr int LABS_WORD_2 = 1 << 12 | 400;

// The packet with the LABS put back before the copyright call, every later word moved up
// by two; empty when the list has no bare copyright call.
std::vector<unsigned char> withLabsBeforeCopyright(const std::vector<unsigned char> &packet)
{
    for (const DvgInstruction &i : dvgWalk(packet.data())) {
        int w = i.at;
        if (i.op == 0xC && i.address() == COPYRIGHT) {
            std::vector<unsigned char> old = packet;
            std::memmove(&old[2 * w + 4], &packet[2 * w], 2 * (LIST_WORDS - 2 - w));
            old[2 * w] = LABS_WORD_1 & 0xFF;
            old[2 * w + 1] = LABS_WORD_1 >> 8;
            old[2 * w + 2] = LABS_WORD_2 & 0xFF;
            old[2 * w + 3] = LABS_WORD_2 >> 8;
            return old;
        }
    }
    return {};
}

// FNV-1a over bytes.
void mix(std::uint64_t &h, const void *data, std::size_t size)
{
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 1099511628211u;
}

// Everything the player knows after a frame: the records in use, field by field, the
// counters and the keys of its next request.
struct AfterFrame {
    std::uint64_t digest;
    std::string summary;   // what a person reads when the digests differ
};

AfterFrame afterFrame()
{
    std::uint64_t h = 14695981039346656037u;
    std::ostringstream s;
    int n = tableLength(objectTable);
    s << "keys " << int(requestKeyByte()) << ", " << n << " records:";
    for (int i = 0; i < n; ++i) {
        const GameObject &o = objectTable[i];
        const std::int32_t whole[] = {o.tag, o.radius, o.distance, o.turnCost, o.historyCount, o.historyIndex,
                                      o.kolf, o.kolt, o.fireLock};
        const double real[] = {o.x, o.y, o.heading};
        mix(h, whole, sizeof whole);
        mix(h, real, sizeof real);
        mix(h, o.dxHistory, sizeof o.dxHistory);
        mix(h, o.dyHistory, sizeof o.dyHistory);
        mix(h, o.pathX, sizeof o.pathX);
        mix(h, o.pathY, sizeof o.pathY);
        s << " " << std::string(reinterpret_cast<const char *>(&o.tag), 4) << "(" << o.x << "," << o.y << ")";
    }
    const int counters[] = {requestKeyByte(), asteroidCount, shipFound, ShotAnz, MaxObjects, FrameCounter,
                            FramesMissed, skal};
    mix(h, counters, sizeof counters);
    return {h, s.str()};
}

std::string readAll(std::FILE *f)
{
    std::string text;
    std::rewind(f);
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        text.append(buf, n);
    return text;
}

// What the listing of the bare-call frames should be, made from the listing of the
// frames with the LABS: that LABS's line dropped, the call's line showing the scale of
// the LABS listed before it, and the words from the call to the HALT numbered two lower.
std::string expectedBareListing(const std::string &withLabs)
{
    // A line of an instruction: "AAA WWWW rest", its word address and first word in hex.
    auto isInstruction = [](const std::string &line) {
        if (line.size() < 9 || line[3] != ' ' || line[8] != ' ')
            return false;
        for (int i : {0, 1, 2, 4, 5, 6, 7})
            if (!std::isxdigit(static_cast<unsigned char>(line[i])))
                return false;
        return true;
    };
    const std::string labsLine = "A086 1190 LABS  x= 400.00,  y= 134.00 skal= 1";
    const std::string callAtScale1 = "C852      JSRL *** 0852 - skal  1";
    std::istringstream in(withLabs);
    std::string out, line;
    std::string lastScale = " 0";
    bool shifting = false;
    while (std::getline(in, line)) {
        if (isInstruction(line)) {
            std::string rest = line.substr(4);
            if (rest == labsLine) {
                shifting = true;
                continue;
            }
            if (shifting) {
                char lower[4];
                std::snprintf(lower, sizeof lower, "%03X", std::stoi(line.substr(0, 3), nullptr, 16) - 2);
                line.replace(0, 3, lower);
            }
            if (rest == callAtScale1)
                line.replace(line.size() - 2, 2, lastScale);
            std::size_t scale = rest.find(" skal=");
            if (rest.find(" LABS ") != std::string::npos && scale != std::string::npos)
                lastScale = rest.substr(scale + 6, 2);
            if (rest.find(" HALT") != std::string::npos)
                shifting = false;
        }
        out += line + "\n";
    }
    return out;
}

// The first line where two texts differ, both versions with its number; empty when the
// texts are the same.
std::string firstDifference(const std::string &want, const std::string &got)
{
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int n = 1;; ++n) {
        bool moreA = static_cast<bool>(std::getline(a, la));
        bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || la != lb)
            return "line " + std::to_string(n) + "\nwanted: " + (moreA ? la : "(end)") +
                   "\ngot:    " + (moreB ? lb : "(end)");
    }
}

struct BareCallCase {
    const char *id;
    std::uint32_t seed;
    int frames;
    bool playerDrives;   // the player's keys play the game; otherwise no key is pressed
};

// The player at play (many asteroids, the saucer, the ship last in a list between
// waves), and an idle ship that loses every life (game over, the next game's text).
const BareCallCase CASES[] = {
    {"player_plays", 7, 1500, true},
    {"idle_until_game_over", 3, 2400, false},
};

class BareCall : public ::testing::TestWithParam<BareCallCase> {};

TEST_P(BareCall, SameObjectsAndKeysAsWithALabsBeforeIt)
{
    const BareCallCase &c = GetParam();
    std::FILE *savedFile = traceFile;
    int savedFlags = traceFlags;
    traceFlags = TRACE_LISTING;

    // The bare call, as the model draws it.
    std::vector<std::vector<unsigned char>> frames;
    std::vector<AfterFrame> bare;
    traceFile = std::tmpfile();
    ASSERT_NE(traceFile, nullptr);
    resetPlayerState();
    Game g;
    gameInit(g, c.seed);
    int keys = KEY_ALWAYS;
    int gamesOver = 0, shipLast = 0;
    for (int f = 0; f < c.frames; ++f) {
        gameStep(g, keys);
        std::vector<unsigned char> packet(FRAME_SIZE);
        gameDraw(g, packet.data());
        playFrame(packet.data());
        bare.push_back(afterFrame());
        frames.push_back(packet);
        keys = c.playerDrives ? requestKeyByte() : KEY_ALWAYS;
        gamesOver += g.phase == Phase::GameOver ? 1 : 0;
        bool noAsteroid = true;
        for (const Asteroid &a : g.asteroids)
            noAsteroid = noAsteroid && !a.used;
        shipLast += noAsteroid && g.ship.state == ShipState::Alive ? 1 : 0;
    }
    std::string bareListing = readAll(traceFile);
    std::fclose(traceFile);

    // The same frames with the LABS before the call.
    traceFile = std::tmpfile();
    ASSERT_NE(traceFile, nullptr);
    resetPlayerState();
    for (int f = 0; f < c.frames; ++f) {
        std::vector<unsigned char> old = withLabsBeforeCopyright(frames[f]);
        ASSERT_FALSE(old.empty()) << "frame " << f << " has no bare copyright call";
        playFrame(old.data());
        AfterFrame withLabs = afterFrame();
        ASSERT_EQ(withLabs.digest, bare[f].digest)
            << "frame " << f << "\nwith the LABS: " << withLabs.summary << "\nbare call:     " << bare[f].summary;
    }
    std::string labsListing = readAll(traceFile);
    std::fclose(traceFile);
    traceFile = savedFile;
    traceFlags = savedFlags;

    if (c.playerDrives) {
        EXPECT_GT(shipLast, 0) << "the case should have frames whose last object is the ship";
    } else {
        EXPECT_GT(gamesOver, 0) << "the case should reach GAME OVER";
    }
    ASSERT_NE(bareListing.find("JSRL *** 0852 - skal 14"), std::string::npos);
    ASSERT_NE(labsListing.find("LABS  x= 400.00,  y= 134.00 skal= 1"), std::string::npos);
    std::string expected = expectedBareListing(labsListing);
    EXPECT_EQ(firstDifference(expected, bareListing), "") << "the listings differ beyond the LABS";
}

INSTANTIATE_TEST_SUITE_P(Table, BareCall, ::testing::ValuesIn(CASES),
                         caseId);

} // namespace
