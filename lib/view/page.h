// page.h -- the self-contained HTML page that plays a run back
//
// The page carries everything in one file: its script and style, the shapes of the
// subroutines the run calls, and every frame of the chosen range as a compact binary
// record (vectors as lines and calls, the player's objects, paths, target and keys),
// deflated with zlib and written as base64.  The browser inflates it with its own
// DecompressionStream: no network, no external script or font.
#pragma once

#include "display/view.h"
#include "display/picture.h"
#include "display/record.h"
#include "display/run.h"

#include <cstdint>
#include <string>
#include <vector>

namespace view {

// Builds the page for frames [from, from + count) of the run.  The player's code runs
// on every frame from the run's first, so that its history is the one it had in play.
struct PageBuilder {
    PageBuilder(const display::RecordedRun &run, const display::SubroutineShapes &shapes, int from, int count);

    // One frame of the range, in order.
    void add(int number, const display::RunFrame &frame, const display::Picture &picture,
             const display::FrameView *view);

    // The finished HTML text; title names the source.
    std::string finish(const std::string &title);

    std::size_t rawBytes() const { return blob_.size(); }
    std::size_t packedBytes() const { return packed_; }

private:
    const display::RecordedRun &run_;
    const display::SubroutineShapes &shapes_;
    int from_, count_;
    std::vector<unsigned char> blob_;
    display::ShapeIds shapeIds_;
    std::size_t packed_ = 0;
};

// The page's HTML with its markers, built in from page.html.
extern const char PAGE_TEMPLATE[];

}  // namespace view
