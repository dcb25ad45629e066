// scene.cpp -- a frame's vectors and the player's view of it as shapes for a picture
#include "view/scene.h"

#include "wire/wire.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace view {

using display::Call, display::FrameView, display::KIND_SHIP, display::KIND_SHOT, display::KIND_UFO,
      display::ObjectView, display::PathPoint, display::Segment;

namespace {

constexpr const char *VECTOR_COLOR = "#e8f4ff";
constexpr const char *UNKNOWN_COLOR = "#888";
constexpr const char *COLLISION_COLOR = "#ff3030";
constexpr const char *TARGET_COLOR = "#ff9000";
constexpr const char *AIM_COLOR = "#ffe040";
constexpr const char *TEXT_COLOR = "#c0c0c0";
constexpr double UNKNOWN_CALL_SIZE = 4;   // half the side of the box for an unknown call
constexpr double WRAP_JUMP = 512;         // a path step this long went over an edge

const char *kindColor(int kind)
{
    switch (kind) {
    case KIND_UFO: return "#ff50ff";
    case KIND_SHIP: return "#ffff40";
    case KIND_SHOT: return "#ffa040";
    default: return "#40d0ff";
    }
}

// names has eight entries indexed by kind; a negative kind or one above KIND_SHOT gives "?" rather
// than an index into the table.
const char *kindName(int kind)
{
    static const char *names[] = {"?", "AST1", "AST2", "AST3", "AST4", "UFO!", "SHIP", "SHOT"};
    return kind >= 0 && kind <= KIND_SHOT ? names[kind] : "?";
}

// Intensity 1..15 as opacity; the dimmest lines stay visible.
double opacityOf(int brightness) { return 0.2 + 0.8 * brightness / 15.0; }

// Only kind and points are set; colour, opacity, width and the rest keep Prim's defaults until the
// caller overwrites them.
Prim prim(PrimKind kind, std::vector<double> points)
{
    Prim p;
    p.kind = kind;
    p.points = std::move(points);
    return p;
}

Prim line(double x0, double y0, double x1, double y1, const char *color, double opacity, double width)
{
    Prim p = prim(PrimKind::Line, {x0, y0, x1, y1});
    p.color = color;
    p.opacity = opacity;
    p.width = width;
    return p;
}

Prim circle(double x, double y, double r, const char *color, double opacity, double width)
{
    Prim p = prim(PrimKind::Circle, {x, y});
    p.radius = r;
    p.color = color;
    p.opacity = opacity;
    p.width = width;
    return p;
}

Prim text(double x, double y, std::string s, const char *color, double size)
{
    Prim p = prim(PrimKind::Text, {x, y});
    p.text = std::move(s);
    p.color = color;
    p.size = size;
    return p;
}

// A segment whose ends coincide becomes a filled dot of radius 2 instead of a zero-length line.
// Brightness sets opacity: 15 gives 1.0, and 1 gives about 0.25.
void addSegments(const std::vector<Segment> &segments, Layer &layer)
{
    for (const Segment &s : segments) {
        if (s.x0 == s.x1 && s.y0 == s.y1) {
            Prim dot = prim(PrimKind::Dot, {s.x0, s.y0});
            dot.radius = 2;
            dot.color = VECTOR_COLOR;
            dot.opacity = opacityOf(s.brightness);
            layer.prims.push_back(dot);
        } else {
            layer.prims.push_back(line(s.x0, s.y0, s.x1, s.y1, VECTOR_COLOR, opacityOf(s.brightness), 1.5));
        }
    }
}

// Needs a non-null picture and shapes, which buildScene checks. Direct segments come first, then
// each call in order. A known call is expanded into called, which is cleared each time so that
// only that call's segments are added; an unknown call gets a grey square instead.
Layer vectorLayer(const SceneInput &in)
{
    Layer layer{"vectors", {}};
    addSegments(in.picture->segments, layer);
    std::vector<Segment> called;
    for (const Call &c : in.picture->calls) {
        if (c.known) {
            called.clear();
            expandCall(c, *in.shapes, called);
            addSegments(called, layer);
        } else {
            double d = UNKNOWN_CALL_SIZE;
            // Five corners, the last equal to the first, so the polyline closes: a call at (100,
            // 200) gives a box from (96, 196) to (104, 204).
            Prim box = prim(PrimKind::Polyline, {c.x - d, c.y - d, c.x + d, c.y - d, c.x + d, c.y + d, c.x - d, c.y + d, c.x - d, c.y - d});
            box.color = UNKNOWN_COLOR;
            box.opacity = 0.6;
            layer.prims.push_back(box);
        }
    }
    return layer;
}

// A circle per record; the UFO's four offset copies get no label of their own.
Layer objectLayer(const FrameView &view)
{
    Layer layer{"objects", {}};
    for (std::size_t i = 0; i < view.objects.size(); ++i) {
        const ObjectView &o = view.objects[i];
        // A UFO right after another UFO counts as a copy: it still gets its circle, but only the
        // first of a run of consecutive UFO records is labelled.
        bool copy = o.kind == KIND_UFO && i > 0 && view.objects[i - 1].kind == KIND_UFO;
        const char *color = o.kind == KIND_SHOT && o.fireLock == 42 ? "#80ff80" : kindColor(o.kind);
        layer.prims.push_back(circle(o.x, o.y, o.radius, color, 0.6, 1));
        if (copy)
            continue;
        std::string label = kindName(o.kind);
        // Only non-shot objects show a positive fireLock, e.g. "AST2 L5"; for shots, fireLock only
        // picks the colour, and a value of exactly 42 gives green.
        if (o.kind != KIND_SHOT && o.fireLock > 0)
            label += " L" + std::to_string(o.fireLock);
        // The label sits up and to the right of the circle, since y grows upward: radius 10 puts
        // it at (x + 9, y + 9).
        layer.prims.push_back(text(o.x + o.radius * 0.7 + 2, o.y + o.radius * 0.7 + 2, label, color, 11));
    }
    return layer;
}

// Each predicted path from the object through its samples, broken where it wraps.
Layer pathLayer(const FrameView &view)
{
    Layer layer{"paths", {}};
    for (const ObjectView &o : view.objects) {
        if (o.path.empty())
            continue;
        Prim run = prim(PrimKind::Polyline, {static_cast<double>(o.x), static_cast<double>(o.y)});
        run.color = kindColor(o.kind);
        run.opacity = 0.55;
        run.dashed = true;
        for (const PathPoint &p : o.path) {
            double lx = run.points[run.points.size() - 2], ly = run.points.back();
            // A step longer than 512 in either axis is taken as a wrap. For example, x going from
            // 1010 to 6 jumps 1004, so the piece so far is kept if it has at least two points
            // (four numbers), and a new piece starts at this sample.
            if (std::abs(p.x - lx) > WRAP_JUMP || std::abs(p.y - ly) > WRAP_JUMP) {
                if (run.points.size() >= 4)
                    layer.prims.push_back(run);
                run.points.clear();
            }
            run.points.push_back(p.x);
            run.points.push_back(p.y);
        }
        if (run.points.size() >= 4)
            layer.prims.push_back(run);
    }
    return layer;
}

// Only objects with a non-zero kolf are marked: a ring 4 wider than the object, an X with arms
// reaching 8 each way from (hitX, hitY), and the kolt value beside it.
Layer collisionLayer(const FrameView &view)
{
    Layer layer{"collisions", {}};
    for (const ObjectView &o : view.objects) {
        if (o.kolf == 0)
            continue;
        layer.prims.push_back(circle(o.x, o.y, o.radius + 4, COLLISION_COLOR, 0.9, 2));
        double d = 8;
        layer.prims.push_back(line(o.hitX - d, o.hitY - d, o.hitX + d, o.hitY + d, COLLISION_COLOR, 1, 2));
        layer.prims.push_back(line(o.hitX - d, o.hitY + d, o.hitX + d, o.hitY - d, COLLISION_COLOR, 1, 2));
        layer.prims.push_back(text(o.hitX + 10, o.hitY - 14, "kolt " + std::to_string(o.kolt), COLLISION_COLOR, 11));
    }
    return layer;
}

Layer targetLayer(const FrameView &view)
{
    Layer layer{"target", {}};
    // An index outside objects leaves the layer empty, but the layer is still returned, so a scene
    // keeps it.
    if (view.targetIndex < 0 || view.targetIndex >= static_cast<int>(view.objects.size()))
        return layer;
    const ObjectView &t = view.objects[static_cast<std::size_t>(view.targetIndex)];
    // Four ticks cross the ring, each from 8 outside it to 6 inside: radius 10 makes r = 20, so
    // the left tick runs from x - 28 to x - 14.
    double r = t.radius + 10;
    layer.prims.push_back(circle(t.x, t.y, r, TARGET_COLOR, 1, 2.5));
    layer.prims.push_back(line(t.x - r - 8, t.y, t.x - r + 6, t.y, TARGET_COLOR, 1, 2.5));
    layer.prims.push_back(line(t.x + r - 6, t.y, t.x + r + 8, t.y, TARGET_COLOR, 1, 2.5));
    layer.prims.push_back(line(t.x, t.y - r - 8, t.x, t.y - r + 6, TARGET_COLOR, 1, 2.5));
    layer.prims.push_back(line(t.x, t.y + r - 6, t.x, t.y + r + 8, TARGET_COLOR, 1, 2.5));
    // The dashed aim line and its small circle need both an aim and a ship; the line runs from the
    // ship to (aimX, aimY).
    if (view.aimed && view.shipIndex >= 0) {
        const ObjectView &s = view.objects[static_cast<std::size_t>(view.shipIndex)];
        Prim aim = line(s.x, s.y, view.aimX, view.aimY, AIM_COLOR, 0.9, 1.5);
        aim.dashed = true;
        layer.prims.push_back(aim);
        layer.prims.push_back(circle(view.aimX, view.aimY, 5, AIM_COLOR, 1, 1.5));
    }
    return layer;
}

// The frame's place and status along the top, the keys along the bottom.
Layer keyLayer(const SceneInput &in)
{
    Layer layer{"keys", {}};
    char status[160];
    // The full status needs a recorded status and a frame. Otherwise the line shows only the
    // frame's place and its index, or 0 when there is no frame. snprintf cuts anything past 159
    // characters.
    if (in.hasStatus && in.frame != nullptr)
        std::snprintf(status, sizeof status, "frame %d (server %u)  game %d  score %u  ships %d  wave %d", in.number,
                      in.frame->index, in.frame->game, in.frame->score, in.frame->ships, in.frame->wave);
    else
        std::snprintf(status, sizeof status, "frame %d (number %u)", in.number, in.frame ? in.frame->index : 0u);
    // y = 1004 is near the top, since y grows upward; the keys line at y = 8 is near the bottom.
    layer.prims.push_back(text(8, SCREEN_SIZE - 20, status, TEXT_COLOR, 14));
    std::string keys;
    // A negative sent key byte leaves out the sent part; without a view there is no decided part,
    // so the line can be empty.
    if (in.frame != nullptr && in.frame->keys >= 0)
        keys += "sent: " + keyNames(in.frame->keys) + "   ";
    if (in.view != nullptr)
        keys += "decided: " + keyNames(in.view->keys);
    layer.prims.push_back(text(8, 8, keys, AIM_COLOR, 14));
    return layer;
}

} // namespace

// Names follow the table's order, not the bits' values: FIRE and LEFT set give "FIRE LEFT"; a byte
// with none of the five bits gives "-".
std::string keyNames(int keys)
{
    static const struct {
        int bit;
        const char *name;
    } names[] = {{KEY_HYPERSPACE, "HYPERSPACE"}, {KEY_FIRE, "FIRE"}, {KEY_THRUST, "THRUST"}, {KEY_LEFT, "LEFT"},
                 {KEY_RIGHT, "RIGHT"}};
    std::string out;
    for (const auto &n : names)
        if ((keys & n.bit) != 0)
            out += (out.empty() ? "" : " ") + std::string(n.name);
    return out.empty() ? "-" : out;
}

// Layers go in the order of layerNames, each skipped when its exact name is in hidden. Vectors
// also need a picture and shapes, the four player overlays need a view, and keys is added whenever
// it is not hidden.
Scene buildScene(const SceneInput &in)
{
    Scene scene;
    auto wanted = [&](const char *name) {
        return std::find(in.hidden.begin(), in.hidden.end(), name) == in.hidden.end();
    };
    if (wanted("vectors") && in.picture != nullptr && in.shapes != nullptr)
        scene.layers.push_back(vectorLayer(in));
    if (in.view != nullptr) {
        if (wanted("objects"))
            scene.layers.push_back(objectLayer(*in.view));
        if (wanted("paths"))
            scene.layers.push_back(pathLayer(*in.view));
        if (wanted("collisions"))
            scene.layers.push_back(collisionLayer(*in.view));
        if (wanted("target"))
            scene.layers.push_back(targetLayer(*in.view));
    }
    if (wanted("keys"))
        scene.layers.push_back(keyLayer(in));
    return scene;
}

}  // namespace view
