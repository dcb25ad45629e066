// main.cpp -- asteroids-view: the command line
//
// Exit codes: 0 done, 1 an input that cannot be read or an output that cannot be
// written, 2 a command line it cannot use.
#include "display/shapes.h"
#include "view/svg.h"
#include "view/viewer.h"
#include "version/version.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>

using display::DEFAULT_PATH_FRAMES, display::RecordedRun, display::SubroutineShapes,
      display::gameShapes, display::readRun;
using view::PageReport, view::Scene, view::ViewOptions, view::clipRange, view::layerNames,
      view::makePage, view::sceneToSvg, view::writeScenePng;

namespace {

// The result comes from flush(), so an output that could not be opened, or whose bytes could not
// be written out, gives false.
bool writeText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

// Decimal megabytes, as the summary prints them: 2,500,000 bytes give 2.5.
double megabytes(std::size_t bytes) { return bytes / 1e6; }

} // namespace

int main(int argc, char **argv)
{
    CLI::App app{"asteroids-view: plays a recorded run back as one self-contained HTML page, or draws "
                 "one frame as an SVG or PNG picture. INPUT is a recording of asteroids-server "
                 "(--record) or a player trace file written with -T=31."};
    std::string input, output;
    ViewOptions options;
    // -1 means the picture option was not given; the NonNegativeNumber checks keep any given frame
    // at 0 or above, so a value of 0 or more always means it was asked for.
    int svgFrame = -1, pngFrame = -1, pixels = 1024;
    bool noPlayer = false;
    app.set_version_flag("--version", std::string("asteroids-view ") + ASTEROIDS_VERSION);
    app.add_option("input", input, "recording or player trace")->required();
    app.add_option("-o,--output", output, "file to write (default: INPUT.html, INPUT-N.svg, INPUT-N.png)");
    app.add_option("--from", options.from, "first frame on the page (frames count from 0 in file order)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--count", options.count, "frames on the page (default: to the end)")->check(CLI::PositiveNumber);
    app.add_option("--path", options.pathFrames, "frames of predicted path to show")
        ->check(CLI::Range(0, 1024))->default_val(DEFAULT_PATH_FRAMES);
    auto *svg = app.add_option("--svg", svgFrame, "write frame N as an SVG picture")->check(CLI::NonNegativeNumber);
    // excludes(svg) turns --svg together with --png into a usage error with exit 2, so at most one
    // of svgFrame and pngFrame is set.
    app.add_option("--png", pngFrame, "write frame N as a PNG picture")->check(CLI::NonNegativeNumber)->excludes(svg);
    app.add_option("--size", pixels, "side of the PNG in pixels")->check(CLI::Range(64, 8192))->default_val(1024);
    app.add_option("--hide", options.hidden, "layers to leave out of a picture: vectors, objects, paths, "
                                             "collisions, target, keys")
        ->check(CLI::IsMember(layerNames()));
    app.add_flag("--no-player", noPlayer, "show the vectors only, without running the player's code");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        return app.exit(e) == 0 ? 0 : 2;   // --help, or a command line it cannot use
    }
    options.player = !noPlayer;

    RecordedRun run;
    std::string error;
    if (!readRun(input, run, error)) {
        std::fprintf(stderr, "asteroids-view: %s\n", error.c_str());
        return 1;
    }
    const SubroutineShapes shapes = gameShapes();
    // Whichever of --svg and --png was given, or -1 for neither; svgFrame then decides the format.
    int picture = svgFrame >= 0 ? svgFrame : pngFrame;
    if (picture >= 0) {
        // Frames count from 0, so a run of 500 frames accepts 0 to 499 and rejects 500.
        if (picture >= static_cast<int>(run.frames.size())) {
            std::fprintf(stderr, "asteroids-view: frame %d is past the run's last frame (%zu frames)\n", picture,
                         run.frames.size());
            return 1;
        }
        Scene scene = frameScene(run, shapes, picture, options);
        // For input run.rec and --png 7 the default is run.rec-7.png.
        if (output.empty())
            output = input + "-" + std::to_string(picture) + (svgFrame >= 0 ? ".svg" : ".png");
        bool ok = svgFrame >= 0 ? writeText(output, sceneToSvg(scene)) : writeScenePng(scene, output, pixels, error);
        if (!ok) {
            // A non-empty error text is shown as it is; otherwise the message names the file that
            // could not be written.
            std::fprintf(stderr, "asteroids-view: %s\n", error.empty() ? ("cannot write " + output).c_str() : error.c_str());
            return 1;
        }
        std::fprintf(stderr, "asteroids-view: frame %d: %s\n", picture, output.c_str());
        return 0;
    }

    // clipRange works on a copy, so only its yes or no is used here; makePage gets the options as
    // given and fills report with the range printed below.
    ViewOptions range = options;
    if (!clipRange(run, range)) {
        std::fprintf(stderr, "asteroids-view: no frames in the range (the run has %zu)\n", run.frames.size());
        return 1;
    }
    PageReport report;
    // The title is the text after the last '/': find_last_of gives npos when there is none and
    // npos + 1 wraps to 0, so run.rec stays whole and out/run.rec becomes run.rec.
    std::string title = input.substr(input.find_last_of('/') + 1);
    std::string html = makePage(run, shapes, options, title, &report);
    if (output.empty())
        output = input + ".html";
    if (!writeText(output, html)) {
        std::fprintf(stderr, "asteroids-view: cannot write %s\n", output.c_str());
        return 1;
    }
    // The last frame shown is from + count - 1: from 100 with count 50 prints frames 100..149.
    std::fprintf(stderr, "asteroids-view: frames %d..%d of %zu, %.1f MB of frame data deflated to %.1f MB, page %.1f MB: %s\n",
                 report.from, report.from + report.count - 1, run.frames.size(), megabytes(report.rawBytes),
                 megabytes(report.packedBytes), megabytes(report.pageBytes), output.c_str());
    return 0;
}
