// viewer.h -- what asteroids-view makes of a run: the page, or one frame's scene
#pragma once

#include "display/picture.h"
#include "display/run.h"
#include "view/scene.h"

#include <string>
#include <vector>

namespace view {

struct ViewOptions {
    int from = 0;                           // first frame of the page
    int count = -1;                         // frames on the page; -1 to the end of the run
    int pathFrames = display::DEFAULT_PATH_FRAMES;   // how far ahead the paths are shown
    bool player = true;                     // run the player's code for the overlays
    std::vector<std::string> hidden;        // layers left out of a picture
};

// What a page holds, for the tool's report.
struct PageReport {
    int from = 0, count = 0;
    std::size_t rawBytes = 0;      // the packed frames before deflating
    std::size_t packedBytes = 0;   // after
    std::size_t pageBytes = 0;     // the whole HTML text
};

// Frames [from, from + count) clipped to the run: false when nothing is left.
bool clipRange(const display::RecordedRun &run, ViewOptions &options);

// The HTML page for the options' range of the run.
std::string makePage(const display::RecordedRun &run, const display::SubroutineShapes &shapes,
                     ViewOptions options, const std::string &title, PageReport *report = nullptr);

// The pages of several ranges of one run (the arena's report: a game opened at two
// moments), each as makePage makes it, with the player's code run once over the frames
// up to the last range's end.  The first options' pathFrames and player hold for all;
// titles has one title per options.  Reports, when given, gets one report per page.
std::vector<std::string> makePages(const display::RecordedRun &run, const display::SubroutineShapes &shapes,
                                   std::vector<ViewOptions> options, const std::vector<std::string> &titles,
                                   std::vector<PageReport> *reports = nullptr);

// The scene of frame `number`, with the player's code run over every frame up to it.
Scene frameScene(const display::RecordedRun &run, const display::SubroutineShapes &shapes, int number,
                 const ViewOptions &options);

}  // namespace view
