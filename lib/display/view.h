// view.h -- what the overlays show of the player's own work on a frame: objects, paths,
// target, keys
//
// Filled by the analysis (analysis/analysis.h), which runs the player's cycle; read by
// the frame records, the pages and the pictures, which need nothing of the player.
#pragma once

#include <cstdint>
#include <vector>

namespace display {

// Path points are taken every PATH_SAMPLE_STEP frames: the prediction replays an
// eight-frame motion ring, so these points lie on the path's straight stretches.
constexpr int PATH_SAMPLE_STEP = 8;
constexpr int DEFAULT_PATH_FRAMES = 64;

// Object kinds as the page and the pictures code them.
enum ObjectKind : std::uint8_t { KIND_NONE, KIND_AST1, KIND_AST2, KIND_AST3, KIND_AST4, KIND_UFO, KIND_SHIP, KIND_SHOT };

struct PathPoint {
    int x, y;
};

// One record of objectTable after the decision cycle.
struct ObjectView {
    int kind;                // ObjectKind
    int x, y;                // whole screen units (the decoder's positions are whole)
    int radius;
    int kolf, kolt;          // predicted hit on the ship, frames until it
    int hitX, hitY;          // the path point of that hit, when kolf is 1
    int fireLock;
    std::vector<PathPoint> path;   // pathX/pathY every PATH_SAMPLE_STEP frames
};

struct FrameView {
    int keys;                // AstKeys decided on this frame, for the next request
    int flags;               // the decision flags as key bits, whether or not sent
    int shipIndex;           // index into objects, or -1
    int targetIndex;         // index into objects, or -1
    bool aimed;              // aimX/aimY hold the point aiming turns towards
    int aimX, aimY;
    int frameCounter;        // the player's FrameCounter after this frame
    std::vector<ObjectView> objects;
};

}  // namespace display
