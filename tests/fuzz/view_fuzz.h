// view_fuzz.h -- what the viewer does with a run it has read, for the reader fuzz targets
#pragma once

#include "display/run.h"
#include "display/shapes.h"
#include "view/svg.h"
#include "view/viewer.h"

#include <algorithm>
#include <string>

// The first frames of a run as the viewer turns them into a page and a picture: the
// vector walk, the player's code and the page's packing on frames from outside.  Two
// frames at most and the picture without the player, so that one input stays quick; the
// page's size is checked against its parts.
inline void viewFuzzedRun(const display::RecordedRun &run)
{
    static const display::SubroutineShapes shapes = display::gameShapes();
    if (run.frames.empty())
        return;
    view::ViewOptions options;
    options.count = std::min<int>(static_cast<int>(run.frames.size()), 2);
    options.pathFrames = 16;
    view::PageReport report;
    std::string html = view::makePage(run, shapes, options, "fuzz", &report);
    if (report.count != options.count || html.size() != report.pageBytes || report.packedBytes == 0)
        __builtin_trap();
    options.player = false;
    std::string svg = view::sceneToSvg(view::frameScene(run, shapes, options.count - 1, options));
    if (svg.find("<svg") == std::string::npos || svg.find("</svg>") == std::string::npos)
        __builtin_trap();
}
