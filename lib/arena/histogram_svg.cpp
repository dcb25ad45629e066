// histogram_svg.cpp -- the report page's pictures: a histogram as inline SVG, binned as --plot bins
#include "arena/histogram_svg.h"

#include "arena/bins.h"
#include "arena/html.h"

#include <algorithm>

namespace arena {

namespace {

// The SVG is SVG_HEIGHT + SVG_MARGIN tall; the axis labels sit in the margin at SVG_HEIGHT + 18.
constexpr int SVG_WIDTH = 460, SVG_HEIGHT = 150, SVG_MARGIN = 28;   // the plot area, the axis labels below it

// Coordinates use formatNumber's default of one decimal.
std::string coordinate(double v)
{
    return formatNumber(v);
}

// A value at a bin's edge or centre as the axis and tooltips show it.
std::string label(double v)
{
    return formatNumber(v, "%.0f");
}

} // namespace

std::string histogramSvg(const PlotPanel &panel)
{
    const std::string size = std::to_string(SVG_HEIGHT + SVG_MARGIN);
    const HtmlAttributes frame = {{"class", "histogram"},
                                  {"viewBox", "0 0 " + std::to_string(SVG_WIDTH) + " " + size},
                                  {"width", std::to_string(SVG_WIDTH)},
                                  {"height", size}};
    // No values gives an empty picture and a "no runs" caption, not bins over the marks.
    if (panel.values.empty())
        return element("figure", element("svg", frame, "") +
                                     element("figcaption", escapeHtml(panel.caption) + ": no runs")) + "\n";

    std::vector<double> extras;
    for (const auto &m : panel.marks)
        extras.push_back(m.first);
    // A band is drawn only when its high end exceeds its low end, so the default 0..0 draws none.
    bool band = panel.bandHigh > panel.bandLow;
    if (band)
        extras.insert(extras.end(), {panel.bandLow, panel.bandHigh});
    // The marks and band ends go in as extras so that the bins' range covers them and xOf keeps
    // them inside the picture.
    Bins bins = histogramBins(panel.values, extras);
    std::vector<int> counts = binCounts(bins, panel.values);
    int most = *std::max_element(counts.begin(), counts.end());
    // Maps the bins' range linearly onto 0..SVG_WIDTH, with no padding, unlike the cairo pictures.
    auto xOf = [&](double v) { return (v - bins.low) / (bins.high() - bins.low) * SVG_WIDTH; };

    std::string svg;
    if (band)
        svg += element("rect", {{"class", "band"}, {"x", coordinate(xOf(panel.bandLow))}, {"y", "0"},
                                {"width", coordinate(std::max(1.0, xOf(panel.bandHigh) - xOf(panel.bandLow)))},
                                {"height", std::to_string(SVG_HEIGHT)}}, "");
    double barWidth = static_cast<double>(SVG_WIDTH) / bins.count;
    for (int i = 0; i < bins.count; ++i) {
        // Scaled so that the tallest bar is SVG_HEIGHT - 4 high, leaving a little room at the top.
        double h = most > 0 ? static_cast<double>(counts[i]) * (SVG_HEIGHT - 4) / most : 0;
        // For whole bins, edge + 0.5 is the number the bin holds: with low -0.5, bin 0 is labelled
        // "0".
        std::string range = bins.whole ? label(bins.edge(i) + 0.5)
                                       : label(bins.edge(i)) + " to " + label(bins.edge(i + 1));
        svg += element("rect", {{"class", "bar"}, {"data-count", std::to_string(counts[i])},
                                {"x", coordinate(i * barWidth)}, {"y", coordinate(SVG_HEIGHT - h)},
                                {"width", coordinate(std::max(1.0, barWidth - 1))}, {"height", coordinate(h)}},
                       element("title", range + ": " + std::to_string(counts[i])));
    }
    for (const auto &m : panel.marks)
        svg += element("line", {{"class", "mark"}, {"x1", coordinate(xOf(m.first))}, {"x2", coordinate(xOf(m.first))},
                                {"y1", "0"}, {"y2", std::to_string(SVG_HEIGHT)}}, "") +
               element("text", {{"x", coordinate(xOf(m.first) + 3)}, {"y", "12"}}, escapeHtml(m.second));
    // The axis: the first and last bins' values when each holds one whole number, else its edges.
    double first = bins.whole ? bins.low + 0.5 : bins.low, last = bins.whole ? bins.high() - 0.5 : bins.high();
    std::string below = std::to_string(SVG_HEIGHT + 18);
    svg += element("text", {{"x", "0"}, {"y", below}}, label(first)) +
           element("text", {{"x", std::to_string(SVG_WIDTH)}, {"y", below}, {"text-anchor", "end"}}, label(last));
    return element("figure", element("svg", frame, svg) + element("figcaption", escapeHtml(panel.caption))) + "\n";
}

}  // namespace arena
