// page.cpp -- the run as one HTML file: frames packed, deflated and base64-encoded
#include "page.h"

#include "shapes.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Coordinates go out as whole eighths: 12.3 becomes round(98.4) = 98, read back as 12.25, and 16
// bits hold -4096 to 4095.875.
constexpr double COORD_UNIT = 8;           // coordinates travel in eighths of a unit
// Sent in the keys byte in place of a negative frame.keys.
constexpr int UNKNOWN_KEYS = 0xFF;

// Keeps the low 8 bits, so -1 goes out as 255.
void put8(std::vector<unsigned char> &b, int v) { b.push_back(static_cast<unsigned char>(v)); }

// Low byte first: 0x1234 goes out as 34 12.
void put16(std::vector<unsigned char> &b, int v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void put32(std::vector<unsigned char> &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A screen coordinate in eighths, held to what 16 bits carry.
void putCoord(std::vector<unsigned char> &b, double v)
{
    // Clamped before the cast so far values saturate: 5000 gives 40000 eighths, sent as 32767.
    double e = std::round(v * COORD_UNIT);
    put16(b, static_cast<int>(std::clamp(e, -32768.0, 32767.0)));
}

void putWhole(std::vector<unsigned char> &b, int v) { put16(b, std::clamp(v, -32768, 32767)); }

// Every occurrence of the marker; the template must hold at least one.
void replace(std::string &text, const std::string &marker, const std::string &with)
{
    // A template without the marker throws logic_error instead of yielding a page that still holds
    // the marker.
    std::size_t at = text.find(marker);
    if (at == std::string::npos)
        throw std::logic_error("page template lacks " + marker);
    // The search resumes after the inserted text, so a replacement that contains the marker is not
    // replaced again.
    for (; at != std::string::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
}

// Turns the four characters into entities so the title reads as text in the page: a<b&c becomes
// a&lt;b&amp;c.
std::string htmlEscaped(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string base64(const unsigned char *data, std::size_t size)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Each 3 bytes become 4 digits and a short last group is padded with '=': 5 bytes give 8
    // characters, the last one '='.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < size)
            v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size)
            v |= data[i + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < size ? digits[v >> 6 & 63] : '=';
        out += i + 2 < size ? digits[v & 63] : '=';
    }
    return out;
}

PageBuilder::PageBuilder(const RecordedRun &run, const SubroutineShapes &shapes, int from, int count)
    : run_(run), shapes_(shapes), from_(from), count_(count)
{
}

// Every (address, scale) that the range calls gets an id, known to the shapes or not,
// so that the page can tell an asteroid it cannot draw from one it can.
int PageBuilder::shapeId(const Call &call)
{
    // Ids are positions in first-use order, found by a linear search; finish() writes shapeKeys_
    // in that order, so an id indexes the meta's shapes array.
    std::pair<int, int> key{call.address, call.scale};
    auto at = std::find(shapeKeys_.begin(), shapeKeys_.end(), key);
    if (at != shapeKeys_.end())
        return static_cast<int>(at - shapeKeys_.begin());
    shapeKeys_.push_back(key);
    return static_cast<int>(shapeKeys_.size() - 1);
}

// The record layout is mirrored by readFrame() in page.html.
void PageBuilder::add(int, const RunFrame &frame, const Picture &picture, const FrameView *view)
{
    // Each record is a 27-byte header, then 9 bytes per segment, 6 per call and 15 per object plus
    // 4 per path point, all little-endian.
    auto &b = blob_;
    put32(b, frame.index);
    put8(b, frame.keys < 0 ? UNKNOWN_KEYS : frame.keys);
    put8(b, frame.events);
    put16(b, frame.game);
    put32(b, frame.score);
    put8(b, frame.ships);
    put8(b, frame.wave);
    // Without a view the view bytes are 0, the ship and target indexes -1 (sent as 255) and the
    // aim -1 (sent as FF FF).
    put8(b, view ? view->keys : 0);
    put8(b, view ? view->flags : 0);
    put8(b, view ? view->shipIndex : -1);
    put8(b, view ? view->targetIndex : -1);
    putWhole(b, view && view->aimed ? view->aimX : -1);
    putWhole(b, view && view->aimed ? view->aimY : -1);
    std::size_t nObjects = view ? view->objects.size() : 0;
    put16(b, static_cast<int>(picture.segments.size()));
    put16(b, static_cast<int>(picture.calls.size()));
    put8(b, static_cast<int>(nObjects));
    for (const Segment &s : picture.segments) {
        putCoord(b, s.x0);
        putCoord(b, s.y0);
        putCoord(b, s.x1);
        putCoord(b, s.y1);
        put8(b, s.brightness);
    }
    for (const Call &c : picture.calls) {
        putCoord(b, c.x);
        putCoord(b, c.y);
        put16(b, shapeId(c));
    }
    for (std::size_t i = 0; i < nObjects; ++i) {
        const ObjectView &o = view->objects[i];
        put8(b, o.kind);
        // Radius is held to 0..255 to fit its byte.
        put8(b, std::clamp(o.radius, 0, 255));
        putWhole(b, o.x);
        putWhole(b, o.y);
        // kolt is sent only when kolf is set, 0 otherwise.
        put16(b, o.kolf ? o.kolt : 0);
        putWhole(b, o.hitX);
        putWhole(b, o.hitY);
        putWhole(b, o.fireLock);
        // Count and loop share the 255 cap, so the count byte always matches the points that
        // follow.
        put8(b, static_cast<int>(std::min<std::size_t>(o.path.size(), 255)));
        for (std::size_t k = 0; k < o.path.size() && k < 255; ++k) {
            putWhole(b, o.path[k].x);
            putWhole(b, o.path[k].y);
        }
    }
}

std::string PageBuilder::finish(const std::string &title)
{
    // compressBound gives the worst-case size; compress2 lowers packedSize to the bytes actually
    // written, which packed_ and base64 then use.
    uLongf packedSize = compressBound(blob_.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, blob_.data(), blob_.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not deflate the frames");
    packed_ = packedSize;

    nlohmann::json shapes = nlohmann::json::array();
    std::vector<Stroke> strokes;
    for (auto [address, scale] : shapeKeys_) {
        strokes.clear();
        // With no shapes_ the entry keeps known false and, strokes being cleared on each pass, no
        // strokes.
        bool known = shapes_ && shapes_(address, scale, strokes);
        nlohmann::json s = nlohmann::json::array();
        for (const Stroke &k : strokes)
            s.insert(s.end(), {std::round(k.dx * COORD_UNIT) / COORD_UNIT, std::round(k.dy * COORD_UNIT) / COORD_UNIT,
                               k.brightness});
        std::string kind = isAsteroidShape(address) ? "asteroid" : address == SUB_UFO ? "ufo" : "other";
        shapes.push_back({{"address", address}, {"scale", scale}, {"kind", kind}, {"known", known}, {"strokes", s}});
    }
    nlohmann::json meta = {
        {"title", title},
        {"kind", run_.kind},
        {"hasStatus", run_.hasStatus},
        {"seed", run_.seed},
        {"from", from_},
        {"count", count_},
        {"runFrames", run_.frames.size()},
        {"pathStep", PATH_SAMPLE_STEP},
        {"rawBytes", blob_.size()},
        {"shapes", shapes},
    };

    std::string page = PAGE_TEMPLATE;
    replace(page, "@TITLE@", htmlEscaped(title));
    // "</" never appears in the JSON's text where a script would end: escape it anyway.
    std::string metaText = meta.dump();
    // Each </ becomes <\/, which a JSON string reads back as </; at moves 3 past the match to skip
    // the replacement.
    for (std::size_t at = 0; (at = metaText.find("</", at)) != std::string::npos; at += 3)
        metaText.replace(at, 2, "<\\/");
    // The whole marker, null included, is replaced, so the meta object stands where null was.
    replace(page, "/*@META@*/null", metaText);
    // Base64 text holds no '<' or '&', so it goes into the page as it is.
    replace(page, "@DATA@", base64(packed.data(), packedSize));
    return page;
}
