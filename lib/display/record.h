// record.h -- one frame as the pages' compact binary record, and the shapes its calls name
//
// The viewer's page and the game server's live page draw the same records with the same
// script (draw.js): the frame's status, the keys, the vector generator's lines and calls,
// and the player's objects with their sampled paths.  Calls name their subroutine by a
// shape id; ShapeIds hands the ids out and describes them for the page.
#pragma once

#include "display/view.h"
#include "display/picture.h"
#include "display/run.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <utility>
#include <vector>

namespace display {

// The (address, scale) pairs met so far; a pair's id is its place in the list.
struct ShapeIds {
    std::vector<std::pair<int, int>> keys;

    // The id of the call's subroutine at its scale, new ones appended.
    int idOf(const Call &call);
};

// Appends frame's record to out: status and keys from frame, lines and calls from picture
// (their shapes registered in ids), the player's results from view (null: none).  The
// layout is mirrored by readHead() and readBody() in draw.js.
void appendFrameRecord(std::vector<unsigned char> &out, const RunFrame &frame, const Picture &picture,
                       const FrameView *view, ShapeIds &ids);

// Every shape in ids as the page reads it: address, scale, kind ("asteroid", "ufo",
// "other"), whether the source knows it, its strokes (dx, dy, brightness triples), and
// for a shape that places itself its own LABS ("labs": x, y and scale), where its strokes
// begin instead of the call's place.
nlohmann::json shapesJson(const ShapeIds &ids, const SubroutineShapes &shapes);

// Standard base64 of bytes, no line breaks.
std::string base64(const unsigned char *data, std::size_t size);

}  // namespace display
