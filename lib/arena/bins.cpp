// bins.cpp -- the bins of the arena's histograms, one rule for the --plot pictures and the report's page
#include "arena/bins.h"

#include <algorithm>
#include <cmath>

namespace arena {

// Takes the floor of the offset in widths and clamps it to 0..count-1, so a value on or past
// high() lands in the last bin. For example, with low 2, width 0.5 and count 4, v = 4 gives
// floor(4) = 4, which is clamped to bin 3.
int Bins::indexOf(double v) const
{
    return std::clamp(static_cast<int>(std::floor((v - low) / width)), 0, count - 1);
}

Bins histogramBins(const std::vector<double> &values, const std::vector<double> &extras)
{
    // With no values, whole starts false. any records whether lo and hi have been seeded yet; with
    // no points at all they keep 0 and 1.
    bool any = false, whole = !values.empty();
    double lo = 0, hi = 1;
    for (const std::vector<double> *points : {&values, &extras})
        for (double v : *points) {
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    for (double v : values)
        whole = whole && v == std::floor(v);
    Bins bins;
    // Example: values 0, 1 and 3 give lo 0 and hi 3, so 4 bins from low -0.5, and bin i is centred
    // on i. ceil and floor bring in non-whole extras.
    if (whole && std::ceil(hi) - std::floor(lo) + 1 <= MOST_BINS) {
        bins.low = std::floor(lo) - 0.5;
        bins.width = 1;
        bins.whole = true;
        bins.count = static_cast<int>(std::ceil(hi) - std::floor(lo)) + 1;
        return bins;
    }
    // All points are equal, e.g. every one is 7.5: the bins then span 6.5 to 8.5 instead of having
    // zero width.
    if (hi <= lo) {
        lo -= 1;
        hi += 1;
    }
    // For example, 100 values give 20 bins, 4 values give 8 clamped up to 5, and 1000 values give
    // 62 clamped down to 60.
    bins.count = std::clamp(2 * static_cast<int>(std::sqrt(static_cast<double>(values.size()))), FEWEST_BINS,
                            MOST_BINS);
    bins.low = lo;
    bins.width = (hi - lo) / bins.count;
    return bins;
}

std::vector<int> binCounts(const Bins &bins, const std::vector<double> &values)
{
    std::vector<int> counts(static_cast<std::size_t>(bins.count), 0);
    for (double v : values)
        ++counts[static_cast<std::size_t>(bins.indexOf(v))];
    return counts;
}

}  // namespace arena
