// shapes.cpp -- the game server's subroutine shapes, as the viewer draws them
#include "display/shapes.h"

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
    return [](int address, int scale, std::vector<Stroke> &strokes) {
        const std::vector<ShapeStroke> &shape = subroutineShape(address);
        double f = scaleFactor(scale);
        for (const ShapeStroke &s : shape)
            strokes.push_back({s.dx * f, s.dy * f, s.bright});
        return !shape.empty();
    };
}
