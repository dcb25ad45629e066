// page_test.cpp -- the HTML page: self-contained, its frames packed as the script reads them
#include "display/shapes.h"
#include "view/page.h"
#include "support/view_frames.h"
#include "view/viewer.h"
#include "support/case_id.h"
#include "wire/rom.h"

#include <gtest/gtest.h>

#include <ostream>
#include <nlohmann/json.hpp>
#include <zlib.h>

#include <set>

using display::Call, display::RecordedRun, display::RunFrame, display::Shape, display::ShapeIds,
      display::SubroutineShapes, display::base64, display::gameShapes, display::shapesJson;
using view::PageReport, view::ViewOptions, view::makePage;

namespace {

using case_print::PrintTo;

// id names the test instance through caseId; in holds the raw bytes and out the expected text.
struct Base64Case {
    const char *id;
    std::string in, out;
};

class Base64 : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64, EncodesAsTheBrowsersAtobDecodes)
{
    const auto &c = GetParam();
    // The bytes are passed as unsigned char; the expected texts are the RFC 4648 test vectors,
    // with their padding.
    EXPECT_EQ(base64(reinterpret_cast<const unsigned char *>(c.in.data()), c.in.size()), c.out);
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64,
                         ::testing::Values(Base64Case{"empty", "", ""}, Base64Case{"one", "f", "Zg=="},
                                           Base64Case{"two", "fo", "Zm8="}, Base64Case{"three", "foo", "Zm9v"},
                                           Base64Case{"six", "foobar", "Zm9vYmFy"},
                                           Base64Case{"high_bytes", std::string("\xff\xfe\x00", 3), "//4A"}),
                         caseId);

// Returns the text after the first from, up to the next to; it is empty when from is absent. When
// to is absent, find gives npos and substr takes the rest.
std::string between(const std::string &text, const std::string &from, const std::string &to)
{
    std::size_t a = text.find(from);
    if (a == std::string::npos)
        return {};
    a += from.size();
    return text.substr(a, text.find(to, a) - a);
}

// Characters outside the alphabet, '=' among them, are skipped. Each character adds six bits, and
// a byte is emitted whenever eight are pending: "Zg" gives acc 1632 with 12 bits, and 1632 >> 4 is
// 102 ('f'), while the last four bits are dropped.
std::vector<unsigned char> unbase64(const std::string &s)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        return c == '+' ? 62 : c == '/' ? 63 : -1;
    };
    std::vector<unsigned char> out;
    int bits = 0, acc = 0;
    for (char c : s) {
        int v = value(c);
        if (v < 0)
            continue;
        acc = acc << 6 | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>(acc >> bits));
        }
    }
    return out;
}

// The page's frames inflated again, as the browser's DecompressionStream would.
std::vector<unsigned char> framesOf(const std::string &html)
{
    // The packed frames sit in the octet-stream script element; the meta is the object literal
    // after "const META = ".
    std::vector<unsigned char> packed = unbase64(between(html, "type=\"application/octet-stream\">", "</script>"));
    nlohmann::json meta = nlohmann::json::parse(between(html, "const META = ", ";\n"));
    // rawBytes sizes the buffer. zlib's uncompress sets size to the bytes it wrote, and that must
    // fill the buffer exactly.
    std::vector<unsigned char> raw(meta["rawBytes"].get<std::size_t>());
    uLongf size = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &size, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(size, raw.size());
    return raw;
}

// Only address 0x8F3 is known, at every scale, as a single stroke {4, 4, 9}; every other address
// reports no shape.
SubroutineShapes oneShape()
{
    return [](int address, int, Shape &s) {
        if (address != 0x8F3)
            return false;
        s.strokes.push_back({4, 4, 9});
        return true;
    };
}

TEST(ViewerPage, NeedsNothingFromOutside)
{
    // The title contains markup characters, so it must appear HTML-escaped.
    std::string html = makePage(RecordedRun{true, 0, "recording", demoRun(5)}, oneShape(), {}, "demo <run>");
    // Each string is either a way to load something from outside the page or an unreplaced
    // template placeholder.
    for (const char *outside : {"http:", "https:", "src=", "<link", "@import", "url(", "//cdn", "@DATA@", "@META@"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    EXPECT_NE(html.find("<title>demo &lt;run&gt; - asteroids-view</title>"), std::string::npos);
    EXPECT_EQ(html.find("@TITLE@"), std::string::npos) << "the title stands in the heading too";
}

struct RangeCase {
    const char *id;
    int from, count;
    // from and count are what is asked for, and count -1 means the rest of the run. wantFrom and
    // wantCount are what the page holds after clipping to the run.
    int wantFrom, wantCount;
};

class ViewerPageRange : public ::testing::TestWithParam<RangeCase> {};

// The records start with the frame's index, keys sent, events, game and score: the
// first record is the range's first frame, and the meta says how many follow.
TEST_P(ViewerPageRange, HoldsTheFramesAskedFor)
{
    const RangeCase &c = GetParam();
    RecordedRun run{true, 0, "recording", demoRun(30)};
    ViewOptions options;
    options.from = c.from;
    options.count = c.count;
    PageReport report;
    std::string html = makePage(run, oneShape(), options, "demo", &report);
    nlohmann::json meta = nlohmann::json::parse(between(html, "const META = ", ";\n"));
    EXPECT_EQ(meta["from"], c.wantFrom);
    EXPECT_EQ(meta["count"], c.wantCount);
    EXPECT_EQ(report.count, c.wantCount);
    // Byte offsets read in the first record: the index in bytes 0-1 and the score's low 16 bits in
    // bytes 8-9, both low byte first, the keys in byte 4 and the events in byte 5.
    std::vector<unsigned char> raw = framesOf(html);
    ASSERT_GE(raw.size(), 12u);
    const RunFrame &first = run.frames[static_cast<std::size_t>(c.wantFrom)];
    EXPECT_EQ(raw[0] | raw[1] << 8, static_cast<int>(first.index));
    EXPECT_EQ(raw[4], first.keys);
    EXPECT_EQ(raw[5], first.events);
    EXPECT_EQ(raw[8] | raw[9] << 8, static_cast<int>(first.score));
    // Packing must shrink the frames.
    EXPECT_LT(report.packedBytes, report.rawBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerPageRange,
                         ::testing::Values(RangeCase{"whole_run", 0, -1, 0, 30}, RangeCase{"middle", 12, 5, 12, 5},
                                           RangeCase{"count_past_the_end", 25, 100, 25, 5}),
                         caseId);

// Each (address, scale) the frames call travels once; the page can still count the
// asteroids whose shapes it does not know.
TEST(ViewerPage, ShapesTravelOncePerAddressAndScale)
{
    std::string html = makePage(RecordedRun{true, 0, "recording", demoRun(3)}, oneShape(), {}, "demo");
    nlohmann::json meta = nlohmann::json::parse(between(html, "const META = ", ";\n"));
    // A second entry with the same (address, scale) fails the insert.
    std::set<std::pair<int, int>> seen;
    int asteroids = 0;
    for (const auto &shape : meta["shapes"]) {
        std::pair<int, int> key{shape["address"], shape["scale"]};
        EXPECT_TRUE(seen.insert(key).second) << "twice: " << key.first << " at " << key.second;
        // oneShape knows 0x8F3 at any scale, but in these frames it is only called at scale 0.
        bool known = key == std::pair<int, int>{0x8F3, 0};
        EXPECT_EQ(shape["known"], known) << key.first;
        // The strokes' dx and dy come out as floating numbers and the brightness as an integer.
        EXPECT_EQ(shape["strokes"], known ? nlohmann::json::parse("[4.0, 4.0, 9]") : nlohmann::json::array());
        asteroids += shape["kind"] == "asteroid";
    }
    // Each of the demo's four asteroids differs from the others in address or scale, so each gets
    // its own entry.
    EXPECT_EQ(asteroids, 4) << "the demo's four asteroids, each at its own scale or shape";
    EXPECT_TRUE(seen.count({ROM_CHAR_SPACE, 1})) << "the score's blanks";
}

// The copyright line's shape carries its own LABS, and its strokes at that scale, for
// every scale it is called at; the others draw from the call at the caller's scale.
TEST(ShapeTable, AShapeThatPlacesItselfCarriesItsLabs)
{
    ShapeIds ids;
    for (Call c : {Call{600, 500, 14, ROM_COPYRIGHT, true}, Call{20, 30, 0, ROM_COPYRIGHT, true},
                   Call{20, 30, 0, ROM_ASTEROIDS[0], true}, Call{100, 876, 1, ROM_CHAR_DIGITS[1], true}})
        ids.idOf(c);
    nlohmann::json shapes = shapesJson(ids, gameShapes());
    ASSERT_EQ(shapes.size(), 4u);
    for (int i : {0, 1}) {
        ASSERT_TRUE(shapes[i].contains("labs")) << i;
        EXPECT_EQ(shapes[i]["labs"], nlohmann::json::parse(R"({"x": 400.0, "y": 134.0, "scale": 1})")) << i;
        EXPECT_EQ(shapes[i]["known"], true);
    }
    EXPECT_EQ(shapes[0]["strokes"], shapes[1]["strokes"]) << "the caller's scale does not matter";
    EXPECT_FALSE(shapes[2].contains("labs"));
    EXPECT_FALSE(shapes[3].contains("labs"));
    EXPECT_EQ(shapes[2]["kind"], "asteroid");
}

} // namespace
