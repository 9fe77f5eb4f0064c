#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

} // namespace

double Median(std::vector<double> values)
{
    if (values.empty())
        return kMissing;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Best(const std::vector<double>& seconds)
{
    return seconds.empty() ? kMissing : *std::min_element(seconds.begin(), seconds.end());
}

double MBps(uint64_t bytes, double seconds)
{
    return double(bytes) / 1e6 / seconds;
}

Ratio RatioOf(const std::vector<double>& numerators, const std::vector<double>& denominators)
{
    if (numerators.empty() || numerators.size() != denominators.size())
        return {kMissing, kMissing, kMissing, kMissing};
    std::vector<double> ratios;
    for (size_t round = 0; round < numerators.size(); ++round)
        ratios.push_back(numerators[round] / denominators[round]);
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    return {Median(ratios), *lowest, *highest, Best(numerators) / Best(denominators)};
}

std::string Fixed(double value, int decimals, int width)
{
    char text[64];
    if (std::isnan(value))
        std::snprintf(text, sizeof text, "%*s", width, "failed");
    else
        std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    return text;
}

const char* TargetVerdict(bool met, std::initializer_list<double> figures)
{
    for (const double figure : figures)
        if (std::isnan(figure))
            return "failed";
    return met ? "met" : "missed";
}
