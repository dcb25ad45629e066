// bins.h -- the bins of the arena's histograms, one rule for the --plot pictures and the report's page
#pragma once

#include <vector>

namespace arena {

constexpr int MOST_BINS = 60;     // a histogram never has more bars
constexpr int FEWEST_BINS = 5;    // nor fewer, unless its values are whole numbers of a narrower range

// Bins of equal width from low on: value v falls in bin indexOf(v).
struct Bins {
    double low = 0;      // the first bin's left edge
    double width = 1;    // of each bin
    int count = 1;
    bool whole = false;  // a bin for each whole number, centred on it

    double high() const { return low + width * count; }
    double edge(int i) const { return low + width * i; }
    int indexOf(double v) const;
};

// The bins for a histogram of the values, spanning them and the extra points too (marks
// and band ends drawn over it).  Whole numbers whose range has at most MOST_BINS of them
// take a bin each, centred on it (ships lost: a bar per count); any other values take
// twice the square root of their number of bins, FEWEST_BINS to MOST_BINS, over their
// range (a range of one value is widened by 1 each way).  No values: bins over the
// extras, or over 0 to 1.
Bins histogramBins(const std::vector<double> &values, const std::vector<double> &extras = {});

// How many of the values fall in each bin.
std::vector<int> binCounts(const Bins &bins, const std::vector<double> &values);

}  // namespace arena
