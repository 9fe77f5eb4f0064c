// The figures the report gives of a measurement's rounds. A measurement
// that failed has no rounds, and every figure made from it is NaN, which
// the report writes as "failed".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

double Median(std::vector<double> values);
// The fastest round: on a shared machine load only ever slows a round down.
double Best(const std::vector<double>& seconds);
double MBps(uint64_t bytes, double seconds);

// A ratio of two measurements taken in the same rounds, over the rounds, and
// the ratio of their best rounds.
struct Ratio {
    double median;
    double lowest;
    double highest;
    double best;
};
Ratio RatioOf(const std::vector<double>& numerators, const std::vector<double>& denominators);

// `value` with `decimals` places, or "failed" for a figure of a failed
// measurement; Fixed(value, 0, 6) pads to six places as "%6.0f" does.
std::string Fixed(double value, int decimals, int width = 0);
// "met" or "missed"; "failed" when a figure it was judged on is missing.
const char* TargetVerdict(bool met, std::initializer_list<double> figures);
