// The summary figures of the start-up benchmark (scripts/bench.sh): the
// median and range of a figure over the runs, and the ratio of two medians.
#pragma once

#include <optional>
#include <vector>

struct Spread {
    double median;
    double low;
    double high;
};

// The middle value; for an even count the mean of the two middle values.
// Nothing for no values.
std::optional<double> Median(std::vector<double> values);

// Median, lowest and highest value; nothing for no values.
std::optional<Spread> Summarise(const std::vector<double>& values);

// The median of the first list over the median of the second; nothing when
// either list is empty or the second median is 0.
std::optional<double> RatioOfMedians(const std::vector<double>& numerator,
                                     const std::vector<double>& denominator);
