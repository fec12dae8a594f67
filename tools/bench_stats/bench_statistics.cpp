// Median, range and ratio of the benchmark's figures; see bench_statistics.h.
#include "bench_statistics.h"

#include <algorithm>

// Summarise and RatioOfMedians both build on Median, which sorts its own copy and so leaves the
// caller's order alone, and they pass its empty result on for empty input.
std::optional<double> Median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    size_t count = values.size();
    if (count % 2) return values[count / 2];
    // For 1, 2, 3, 4 the indices are 1 and 2, giving 2.5.
    return (values[count / 2 - 1] + values[count / 2]) / 2;
}

std::optional<Spread> Summarise(const std::vector<double>& values) {
    std::optional<double> median = Median(values);
    if (!median) return std::nullopt;
    auto [low, high] = std::minmax_element(values.begin(), values.end());
    return Spread{*median, *low, *high};
}

std::optional<double> RatioOfMedians(const std::vector<double>& numerator,
                                     const std::vector<double>& denominator) {
    std::optional<double> top = Median(numerator);
    std::optional<double> bottom = Median(denominator);
    // The zero test keeps a division by zero from reaching a table as infinity.
    if (!top || !bottom || *bottom == 0) return std::nullopt;
    return *top / *bottom;
}
