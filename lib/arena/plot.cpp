// plot.cpp -- pictures of arena results: histograms drawn with cairo, as SVG or PNG
#include "arena/plot.h"

#include "arena/bins.h"

#include <algorithm>
#include <cairo-svg.h>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <fontconfig/fontconfig.h>

namespace arena {

namespace {

// The picture is 900 wide and TITLE_HEIGHT plus one PANEL_HEIGHT per panel tall.
constexpr double WIDTH = 900;
constexpr double TITLE_HEIGHT = 40;
constexpr double PANEL_HEIGHT = 230;
constexpr double LEFT = 60, RIGHT = 30, TOP = 34, BOTTOM = 40;  // a panel's margins around its plot area

bool endsWith(const std::string &s, const std::string &end)
{
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

std::string number(double v)
{
    char text[32];
    // Whole numbers and magnitudes of 100 or more get no decimals, e.g. 150.7 gives "151";
    // otherwise two decimals, e.g. 2.5 gives "2.50".
    if (std::fabs(v) >= 100 || v == std::floor(v))
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

void text(cairo_t *cr, double x, double y, const std::string &s, double size, bool centred)
{
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // y is the baseline. Centring moves the start left by half the text's advance width.
    cairo_move_to(cr, centred ? x - e.x_advance / 2 : x, y);
    cairo_show_text(cr, s.c_str());
}

// One histogram in the box whose top left corner is (0, top).
void drawPanel(cairo_t *cr, double top, const PlotPanel &panel)
{
    // The plot area is the panel's box less its margins; y1 is the baseline of the bars.
    double x0 = LEFT, x1 = WIDTH - RIGHT, y0 = top + TOP, y1 = top + PANEL_HEIGHT - BOTTOM;
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, x0, top + 22, panel.caption, 14, false);

    std::vector<double> extras;
    for (const auto &m : panel.marks)
        extras.push_back(m.first);
    if (panel.bandLow < panel.bandHigh)
        extras.insert(extras.end(), {panel.bandLow, panel.bandHigh});
    Bins bins = histogramBins(panel.values, extras);
    std::vector<int> counts = binCounts(bins, panel.values);
    // At least 1, so that the heights below never divide by zero.
    int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    // Example: bins from 0 to 50 give a pad of 2, so the axis runs from -2 to 52.
    double pad = (bins.high() - bins.low) * 0.04;   // the axis a little wider than the bars
    double lo = bins.low - pad, hi = bins.high() + pad;
    auto xOf = [&](double v) { return x0 + (v - lo) / (hi - lo) * (x1 - x0); };

    if (panel.bandLow < panel.bandHigh) {
        cairo_set_source_rgba(cr, 0.95, 0.75, 0.2, 0.35);
        cairo_rectangle(cr, xOf(panel.bandLow), y0, xOf(panel.bandHigh) - xOf(panel.bandLow), y1 - y0);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.25, 0.45, 0.75);
    for (int b = 0; b < bins.count; ++b) {
        double h = (y1 - y0) * counts[b] / most;
        // Inset by half a unit on the left and one unit in width, so neighbouring bars show a gap.
        cairo_rectangle(cr, xOf(bins.edge(b)) + 0.5, y1 - h, xOf(bins.edge(b + 1)) - xOf(bins.edge(b)) - 1, h);
    }
    // One fill paints every bar rectangle added to the path above.
    cairo_fill(cr);

    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1);
    // The half-unit offsets put the 1-wide axis lines on pixel centres, so they render crisp.
    cairo_move_to(cr, x0, y1 + 0.5);
    cairo_line_to(cr, x1, y1 + 0.5);
    cairo_move_to(cr, x0 - 0.5, y0);
    cairo_line_to(cr, x0 - 0.5, y1);
    cairo_stroke(cr);
    // Five ticks at the padded axis's ends and quarters, labelled with those values rather than
    // with bin edges.
    for (int t = 0; t <= 4; ++t) {
        double v = lo + (hi - lo) * t / 4;
        cairo_move_to(cr, xOf(v), y1);
        cairo_line_to(cr, xOf(v), y1 + 5);
        cairo_stroke(cr);
        text(cr, xOf(v), y1 + 18, number(v), 11, true);
    }
    // The vertical axis is labelled only at its top (the tallest bar's count) and at zero.
    text(cr, 4, y0 + 10, std::to_string(most) + " runs", 11, false);
    text(cr, 4, y1, "0", 11, false);

    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_set_line_width(cr, 1.5);
    for (const auto &m : panel.marks) {
        cairo_move_to(cr, xOf(m.first), y0 - 4);
        cairo_line_to(cr, xOf(m.first), y1);
        cairo_stroke(cr);
        text(cr, xOf(m.first) + 3, y0 + 2, m.second, 11, false);
    }
}

} // namespace

bool plotPanels(const std::string &path, const std::string &title, const std::vector<PlotPanel> &panels,
                std::string *error)
{
    // The ending alone picks the format, and the match is case-sensitive.
    bool svg = endsWith(path, ".svg"), png = endsWith(path, ".png");
    if (!svg && !png) {
        *error = "--plot " + path + ": the file must end in .svg or .png";
        return false;
    }
    // At least one panel's height, so that an empty list still gives a picture with its title.
    double height = TITLE_HEIGHT + PANEL_HEIGHT * static_cast<double>(std::max<std::size_t>(panels.size(), 1));
    // The SVG surface writes to the file itself; the PNG surface draws in memory and is written
    // out below.
    cairo_surface_t *surface = svg ? cairo_svg_surface_create(path.c_str(), WIDTH, height)
                                   : cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(WIDTH),
                                                                static_cast<int>(height));
    cairo_t *cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 0, 0, 0);
    text(cr, LEFT, 26, title, 16, false);
    for (std::size_t i = 0; i < panels.size(); ++i)
        drawPanel(cr, TITLE_HEIGHT + PANEL_HEIGHT * static_cast<double>(i), panels[i]);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // For a PNG, the write's own status; for an SVG, the surface's status so far.
    cairo_status_t status = png ? cairo_surface_write_to_png(surface, path.c_str()) : cairo_surface_status(surface);
    cairo_surface_finish(surface);
    // Finishing the SVG surface completes its file, so a failure there is caught by checking the
    // status again afterwards.
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    // Destroyed before the reset below, which may only run once no cairo object is left.
    cairo_surface_destroy(surface);
    // Cairo's font caches and fontconfig's, let go so that a leak checker sees nothing left.
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        *error = "cannot write " + path + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace arena
