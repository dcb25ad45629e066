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

// from is clamped into [0, total], and count is cut to what follows it, with a negative count
// meaning all of it. With 100 frames, from 90 and count 30 give count 10, and from 120 becomes 100
// with count 0, so the result is false.
bool clipRange(const RecordedRun &run, ViewOptions &options)
{
    int total = static_cast<int>(run.frames.size());
    options.from = std::clamp(options.from, 0, total);
    int left = total - options.from;
    options.count = options.count < 0 ? left : std::min(options.count, left);
    return options.count > 0;
}

// The one-range case of makePages; report, when given, receives its only report.
std::string makePage(const RecordedRun &run, const SubroutineShapes &shapes, ViewOptions options,
                     const std::string &title, PageReport *report)
{
    std::vector<PageReport> reports;
    std::vector<std::string> pages = makePages(run, shapes, {options}, {title}, &reports);
    if (report != nullptr)
        *report = reports.front();
    return pages.front();
}

std::vector<std::string> makePages(const RecordedRun &run, const SubroutineShapes &shapes,
                                   std::vector<ViewOptions> options, const std::vector<std::string> &titles,
                                   std::vector<PageReport> *reports)
{
    std::vector<PageBuilder> builders;
    builders.reserve(options.size());
    // first and end bound the union of all clipped ranges. first starts at the frame count so that
    // any range lowers it, and with no options end stays 0 and no frame is walked.
    int first = static_cast<int>(run.frames.size()), end = 0;
    for (ViewOptions &o : options) {
        clipRange(run, o);
        builders.emplace_back(run, shapes, o.from, o.count);
        first = std::min(first, o.from);
        end = std::max(end, o.from + o.count);
    }
    bool player = !options.empty() && options.front().player;
    int pathFrames = options.empty() ? display::DEFAULT_PATH_FRAMES : options.front().pathFrames;
    Picture picture;
    FrameView view;
    if (player)
        startQuietPlayer();
    // With the player on, every frame from 0 goes through analyseFrame, even the frames before
    // first, so the view has the history it had in play; only frames inside some range are drawn.
    for (int i = player ? 0 : first; i < end; ++i) {
        const RunFrame &frame = run.frames[static_cast<std::size_t>(i)];
        if (player)
            analyseFrame(frame.packet.data(), pathFrames, view);
        bool drawn = false;
        for (std::size_t k = 0; k < options.size(); ++k) {
            if (i < options[k].from || i >= options[k].from + options[k].count)
                continue;
            // The display list is drawn at most once per frame, and the picture is shared by every
            // range that holds the frame; picture is reused across frames.
            if (!drawn)
                drawDisplayList(frame.packet.data(), shapes, picture);
            drawn = true;
            builders[k].add(i, frame, picture, player ? &view : nullptr);
        }
    }
    std::vector<std::string> pages;
    for (std::size_t k = 0; k < options.size(); ++k) {
        // titles.at throws when there are fewer titles than options.
        pages.push_back(builders[k].finish(titles.at(k)));
        if (reports != nullptr)
            reports->push_back({options[k].from, options[k].count, builders[k].rawBytes(), builders[k].packedBytes(),
                                pages.back().size()});
    }
    return pages;
}

Scene frameScene(const RecordedRun &run, const SubroutineShapes &shapes, int number, const ViewOptions &options)
{
    // at throws for a number outside the run. The player again runs from frame 0 through number
    // itself, so the view is the one after that frame.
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
