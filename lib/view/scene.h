// scene.h -- one frame as a picture: the vectors and the overlays as simple shapes
//
// The scene is built once and handed to a back end (SVG text or a PNG through cairo),
// so that both pictures show the same thing.  Coordinates are the vector generator's
// screen units, 0..1023 with y growing upward; the back ends turn y over.
#pragma once

#include "display/view.h"
#include "display/picture.h"
#include "display/run.h"

#include <string>
#include <vector>

namespace view {

constexpr double SCREEN_SIZE = 1024.0;

enum class PrimKind { Line, Dot, Circle, Polyline, Text };

struct Prim {
    PrimKind kind = PrimKind::Line;
    std::vector<double> points;   // x0, y0, x1, y1, ... (Text and Dot and Circle: one point)
    double radius = 0;            // Circle and Dot
    const char *color = "#fff";
    double opacity = 1;
    double width = 1;
    bool dashed = false;
    std::string text;             // Text
    double size = 12;             // Text height in screen units
};

// A named group that the page and the options can switch off as a whole.
struct Layer {
    std::string name;
    std::vector<Prim> prims;
};

struct Scene {
    std::vector<Layer> layers;
};

// The overlays in drawing order; "vectors" is the display list itself.
inline const std::vector<std::string> &layerNames()
{
    static const std::vector<std::string> names{"vectors", "objects", "paths", "collisions", "target", "keys"};
    return names;
}

struct SceneInput {
    const display::Picture *picture = nullptr;
    const display::SubroutineShapes *shapes = nullptr;
    const display::FrameView *view = nullptr;        // null: no player results to show
    const display::RunFrame *frame = nullptr;        // the record, for the status line and sent keys
    int number = 0;                         // the frame's place in the run
    bool hasStatus = false;
    std::vector<std::string> hidden;        // layer names left out
};

Scene buildScene(const SceneInput &in);

// The names of the key bits set in a key byte, LEFT before RIGHT, separated by blanks.
std::string keyNames(int keys);

}  // namespace view
