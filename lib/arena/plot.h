// plot.h -- pictures of arena results: histograms drawn with cairo, as SVG or PNG
#pragma once

#include <string>
#include <vector>

namespace arena {

// One panel: a histogram of the values, with a caption; marks are upright lines at
// given values (a mean, zero) and band, when low < high, a shaded interval.
struct PlotPanel {
    std::string caption;
    std::vector<double> values;
    std::vector<std::pair<double, std::string>> marks;  // value, label
    double bandLow = 0;
    double bandHigh = 0;
};

// Draws the panels one above the other into path: an SVG file when it ends in ".svg",
// a PNG when it ends in ".png".  False, with *error set, for another ending or a file
// that cannot be written.
bool plotPanels(const std::string &path, const std::string &title, const std::vector<PlotPanel> &panels,
                std::string *error);

}  // namespace arena
