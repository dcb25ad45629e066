// shapes.cpp -- the game server's subroutine shapes, as the viewer draws them
#include "display/shapes.h"

namespace display {

namespace {

// What the vector generator's global scale does to a drawing made at scale 0.
double scaleFactor(int scale)
{
    scale &= 15;
    return scale <= 7 ? static_cast<double>(1 << scale) : 1.0 / (1 << (16 - scale));
}

} // namespace

SubroutineShapes gameShapes()
{
    return [](int address, int scale, Shape &shape) {
        const game::SubroutineShape &drawing = game::subroutineShape(address);
        if (drawing.placesItself) {
            shape.placesItself = true;
            shape.x = drawing.x;
            shape.y = drawing.y;
            shape.scale = scale = drawing.scale;   // its own LABS: the caller's scale is gone
        }
        double f = scaleFactor(scale);
        for (const game::ShapeStroke &s : drawing.strokes)
            shape.strokes.push_back({s.dx * f, s.dy * f, s.bright});
        return !drawing.strokes.empty();
    };
}

}  // namespace display
