// histogram_svg.h -- the report page's pictures: a histogram as inline SVG, binned as --plot bins
#pragma once

#include "arena/plot.h"

#include <string>

namespace arena {

// The panel as an HTML figure holding an inline SVG: the bars of histogramBins (class
// "bar", their count in data-count, a tooltip with their range), the axis labelled at both
// ends, an upright line and label at each mark (class "mark"), the band shaded (class
// "band"), the caption below.  Called by the report's page for each player and for the
// differences of a pair; reads no globals.
std::string histogramSvg(const PlotPanel &panel);

}  // namespace arena
