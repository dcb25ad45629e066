// record.cpp -- the frame record both pages read, the shape table, base64
#include "display/record.h"

#include "display/shapes.h"

#include <algorithm>
#include <cmath>

namespace display {

namespace {

// Coordinates are scaled by 8 and rounded before packing, so a 16-bit field carries -4096 to
// 4095.875 in steps of 0.125; for example 512.3 becomes round(4098.4) = 4098.
constexpr double COORD_UNIT = 8;           // coordinates travel in eighths of a unit
// Written into the record's key byte when the frame's keys are negative, meaning unknown.
constexpr int UNKNOWN_KEYS = 0xFF;

// The cast keeps only the low 8 bits, so the -1 written for a missing ship or target index goes
// out as 0xFF.
void put8(std::vector<unsigned char> &b, int v) { b.push_back(static_cast<unsigned char>(v)); }

// Low byte first; a negative value goes out as its two's-complement low 16 bits, so -1 becomes FF
// FF.
void put16(std::vector<unsigned char> &b, int v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// Four bytes, least significant first.
void put32(std::vector<unsigned char> &b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A screen coordinate in eighths, held to what 16 bits carry.
void putCoord(std::vector<unsigned char> &b, double v)
{
    // Clamping to the signed 16-bit range makes a far-off point stop at the edge instead of
    // wrapping to the other side.
    double e = std::round(v * COORD_UNIT);
    put16(b, static_cast<int>(std::clamp(e, -32768.0, 32767.0)));
}

// Whole numbers (object places, aim, paths) are clamped to the same 16-bit range without the
// eighths scaling.
void putWhole(std::vector<unsigned char> &b, int v) { put16(b, std::clamp(v, -32768, 32767)); }

} // namespace

// Every (address, scale) that a page calls gets an id, known to the shapes or not, so
// that the page can tell an asteroid it cannot draw from one it can.
int ShapeIds::idOf(const Call &call)
{
    // The scale is part of the key because the same address yields different strokes at different
    // scales, so one address can hold several ids.
    std::pair<int, int> key{call.address, call.scale};
    // Entries are only ever appended, so an id stays valid for as long as the same ShapeIds is
    // reused across frames.
    auto at = std::find(keys.begin(), keys.end(), key);
    if (at != keys.end())
        return static_cast<int>(at - keys.begin());
    keys.push_back(key);
    return static_cast<int>(keys.size() - 1);
}

void appendFrameRecord(std::vector<unsigned char> &b, const RunFrame &frame, const Picture &picture,
                       const FrameView *view, ShapeIds &ids)
{
    put32(b, frame.index);
    // A negative key value would not fit the byte, so it is written as the unknown marker instead.
    put8(b, frame.keys < 0 ? UNKNOWN_KEYS : frame.keys);
    put8(b, frame.events);
    put16(b, frame.game);
    put32(b, frame.score);
    put8(b, frame.ships);
    put8(b, frame.wave);
    // Without a view, the player's keys and flags are 0, both indices are -1 and the aim is -1,
    // -1.
    put8(b, view ? view->keys : 0);
    put8(b, view ? view->flags : 0);
    put8(b, view ? view->shipIndex : -1);
    put8(b, view ? view->targetIndex : -1);
    // An aim that is not set is sent as -1, -1 rather than as stale coordinates.
    putWhole(b, view && view->aimed ? view->aimX : -1);
    putWhole(b, view && view->aimed ? view->aimY : -1);
    // The object count travels in one byte, so any objects past the 255th are left out.
    std::size_t nObjects = view ? std::min<std::size_t>(view->objects.size(), 255) : 0;
    // The head ends with the three counts; the segments (9 bytes each), the calls (6 bytes each)
    // and then the objects follow in that order.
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
        // Registering the call here grows ids while records are written, so shapesJson must run
        // after every record whose ids it is meant to describe.
        put16(b, ids.idOf(c));
    }
    for (std::size_t i = 0; i < nObjects; ++i) {
        const ObjectView &o = view->objects[i];
        put8(b, o.kind);
        put8(b, std::clamp(o.radius, 0, 255));
        putWhole(b, o.x);
        putWhole(b, o.y);
        // kolt goes out only when kolf is set; otherwise 0.
        put16(b, o.kolf ? o.kolt : 0);
        putWhole(b, o.hitX);
        putWhole(b, o.hitY);
        putWhole(b, o.fireLock);
        // The same 255 cap bounds both the count byte and the loop below, so the count always
        // matches the points written.
        put8(b, static_cast<int>(std::min<std::size_t>(o.path.size(), 255)));
        for (std::size_t k = 0; k < o.path.size() && k < 255; ++k) {
            putWhole(b, o.path[k].x);
            putWhole(b, o.path[k].y);
        }
    }
}

nlohmann::json shapesJson(const ShapeIds &ids, const SubroutineShapes &source)
{
    nlohmann::json shapes = nlohmann::json::array();
    // Walking keys in order makes each entry's index in the array equal to its id.
    for (auto [address, scale] : ids.keys) {
        Shape shape;
        // A fresh Shape for each pair keeps strokes from earlier pairs out. An unknown pair is
        // still written, with known false, so that the array indices stay aligned with the ids.
        bool known = source && source(address, scale, shape);
        nlohmann::json s = nlohmann::json::array();
        for (const Stroke &k : shape.strokes)
            s.insert(s.end(), {std::round(k.dx * COORD_UNIT) / COORD_UNIT, std::round(k.dy * COORD_UNIT) / COORD_UNIT,
                               k.brightness});
        std::string kind = isAsteroidShape(address) ? "asteroid" : address == ROM_SAUCER ? "ufo" : "other";
        nlohmann::json entry = {{"address", address}, {"scale", scale}, {"kind", kind}, {"known", known}, {"strokes", s}};
        // Only a shape that places itself gets a "labs" member; without it, the page draws from
        // the call's place.
        if (shape.placesItself)
            entry["labs"] = {{"x", std::round(shape.x * COORD_UNIT) / COORD_UNIT},
                             {"y", std::round(shape.y * COORD_UNIT) / COORD_UNIT},
                             {"scale", shape.scale}};
        shapes.push_back(entry);
    }
    return shapes;
}

std::string base64(const unsigned char *data, std::size_t size)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters for every three bytes, rounded up: 5 bytes give 8 characters.
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        // Up to three bytes are packed into 24 bits, and any byte past the end counts as zero.
        std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < size)
            v |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size)
            v |= data[i + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        // Padding: one leftover byte gives two digits and "==", two leftover bytes give three
        // digits and "=".
        out += i + 1 < size ? digits[v >> 6 & 63] : '=';
        out += i + 2 < size ? digits[v & 63] : '=';
    }
    return out;
}

}  // namespace display
