// page.cpp -- the run as one HTML file: frames packed, deflated and base64-encoded
#include "view/page.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <stdexcept>

namespace view {

using display::FrameView, display::PATH_SAMPLE_STEP, display::Picture, display::RecordedRun,
      display::RunFrame, display::SubroutineShapes, display::appendFrameRecord, display::base64,
      display::shapesJson;

namespace {

// Every occurrence of the marker; the template must hold at least one.
void replace(std::string &text, const std::string &marker, const std::string &with)
{
    // The search resumes just past the inserted text, so a replacement that itself holds the
    // marker is never scanned again and the loop ends. A template without the marker throws
    // instead of silently dropping the value.
    std::size_t at = text.find(marker);
    if (at == std::string::npos)
        throw std::logic_error("page template lacks " + marker);
    for (; at != std::string::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
}

// Escapes the four characters that could end an element's text or a double-quoted attribute; every
// other byte, non-ASCII ones included, is copied as it is.
std::string htmlEscaped(const std::string &s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

PageBuilder::PageBuilder(const RecordedRun &run, const SubroutineShapes &shapes, int from, int count)
    : run_(run), shapes_(shapes), from_(from), count_(count)
{
}

// The frame number goes unused: records are appended to blob_ in call order, and appendFrameRecord
// adds to shapeIds_ the ids that finish later turns into the shapes table.
void PageBuilder::add(int, const RunFrame &frame, const Picture &picture, const FrameView *view)
{
    appendFrameRecord(blob_, frame, picture, view, shapeIds_);
}

std::string PageBuilder::finish(const std::string &title)
{
    // compressBound gives the worst-case output size; compress2 then rewrites packedSize with the
    // bytes it actually wrote, and only that many are kept in packed_ and encoded below.
    uLongf packedSize = compressBound(blob_.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, blob_.data(), blob_.size(), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not deflate the frames");
    packed_ = packedSize;

    nlohmann::json shapes = shapesJson(shapeIds_, shapes_);
    nlohmann::json meta = {
        {"title", title},
        {"kind", run_.kind},
        {"hasStatus", run_.hasStatus},
        {"seed", run_.seed},
        {"from", from_},
        {"count", count_},
        {"runFrames", run_.frames.size()},
        {"pathStep", PATH_SAMPLE_STEP},
        {"rawBytes", blob_.size()},
        {"shapes", shapes},
    };

    std::string page = PAGE_TEMPLATE;
    replace(page, "@TITLE@", htmlEscaped(title));
    // "</" never appears in the JSON's text where a script would end: escape it anyway.
    std::string metaText = meta.dump();
    // Each "</" becomes "<\/", which JSON reads back as the same two characters: "a</b" turns into
    // "a<\/b", and the search steps past the three characters just written.
    for (std::size_t at = 0; (at = metaText.find("</", at)) != std::string::npos; at += 3)
        metaText.replace(at, 2, "<\\/");
    replace(page, "/*@META@*/null", metaText);
    replace(page, "@DATA@", base64(packed.data(), packedSize));
    return page;
}

}  // namespace view
