// viewer.cpp -- a run through the vector walk and the player's code, into a page or a scene
#include "view/viewer.h"

#include "view/page.h"

#include "analysis/analysis.h"
#include "cycle/cycle.h"

#include <algorithm>

namespace view {

using analysis::analyseFrame;
using display::FrameView, display::Picture, display::RecordedRun, display::RunFrame,
      display::SubroutineShapes, display::drawDisplayList;

bool clipRange(const RecordedRun &run, ViewOptions &options)
{
    int total = static_cast<int>(run.frames.size());
    options.from = std::clamp(options.from, 0, total);
    int left = total - options.from;
    options.count = options.count < 0 ? left : std::min(options.count, left);
    return options.count > 0;
}

std::string makePage(const RecordedRun &run, const SubroutineShapes &shapes, ViewOptions options,
                     const std::string &title, PageReport *report)
{
    clipRange(run, options);
    PageBuilder page(run, shapes, options.from, options.count);
    Picture picture;
    FrameView view;
    if (options.player)
        startQuietPlayer();
    int end = options.from + options.count;
    for (int i = options.player ? 0 : options.from; i < end; ++i) {
        const RunFrame &frame = run.frames[static_cast<std::size_t>(i)];
        if (options.player)
            analyseFrame(frame.packet.data(), options.pathFrames, view);
        if (i < options.from)
            continue;
        drawDisplayList(frame.packet.data(), shapes, picture);
        page.add(i, frame, picture, options.player ? &view : nullptr);
    }
    std::string html = page.finish(title);
    if (report != nullptr)
        *report = {options.from, options.count, page.rawBytes(), page.packedBytes(), html.size()};
    return html;
}

Scene frameScene(const RecordedRun &run, const SubroutineShapes &shapes, int number, const ViewOptions &options)
{
    const RunFrame &frame = run.frames.at(static_cast<std::size_t>(number));
    FrameView view;
    if (options.player) {
        startQuietPlayer();
        for (int i = 0; i <= number; ++i)
            analyseFrame(run.frames[static_cast<std::size_t>(i)].packet.data(), options.pathFrames, view);
    }
    Picture picture;
    drawDisplayList(frame.packet.data(), shapes, picture);
    SceneInput in;
    in.picture = &picture;
    in.shapes = &shapes;
    in.view = options.player ? &view : nullptr;
    in.frame = &frame;
    in.number = number;
    in.hasStatus = run.hasStatus;
    in.hidden = options.hidden;
    return buildScene(in);
}

}  // namespace view
