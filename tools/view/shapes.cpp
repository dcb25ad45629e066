// shapes.cpp -- the game server's subroutine shapes, as the viewer draws them
#include "shapes.h"

SubroutineShapes gameShapes()
{
    // Until the server's shapes are built in, every call is drawn as an unknown one.
    return [](int, int, std::vector<Stroke> &) { return false; };
}
