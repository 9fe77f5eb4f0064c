// The SFV part of the benchmark: the large folder verified through an SFV
// file against through its filecrc.txt, taking turns, and the reading of
// an SFV file of 100,000 lines.
#pragma once

#include "bench_files.h"

#include <string>
#include <vector>

struct SfvFigures {
    std::vector<double> throughManifest; // seconds per round
    std::vector<double> throughSfv;
    double readSeconds = 0; // the fastest reading of the long list
    size_t readLines = 0;
    size_t readBytes = 0;
};

// Writes release.sfv beside the large folder's filecrc.txt (which must be
// there) and the long list into `scratch`, then times `rounds` rounds after
// an unmeasured one; both lists are deleted again.
SfvFigures MeasureSfv(const FixtureFolder& large, const std::wstring& scratch, int rounds);
// The report's "sfv:" line.
void PrintSfv(const SfvFigures& figures, uint64_t bytes);
