// How the costs grow with the folder and the manifest: generation and
// verification per file over folders of 2,000 and 20,000 small files, the
// memory a verification takes for 10,000 and 100,000 entries, how soon a
// bad line of a 100 MB manifest is reported, and the time and memory of a
// diff of two manifests of 10,000 and of 100,000 entries.
#pragma once

#include "timed_runs.h"

#include <cstdint>
#include <string>

struct ScaleFigures {
    int files[2] = {};
    // Seconds per file in the best round.
    double generate[2] = {};
    double verify[2] = {};
};

// Builds (or reuses) the two folders under `root`, then times generation and
// verification over both, taking turns, for `rounds` rounds after a warm-up;
// in each round the smaller folder is walked ten times over.
ScaleFigures MeasureScale(const std::wstring& root, int rounds);

struct ManifestLoad {
    int entries = 0;
    uint64_t bytes = 0;
    int badLine = 0; // the line at fault it holds, or 0
    MemoryUse use;
};

// Writes (or reuses) manifests of 10,000 and 100,000 entries and of 100 MB
// (with a bad line near its end) under `root`, verifies each in a child
// process of its own and prints its line. No listed file exists: each entry
// is looked for once.
void RunManifestLoads(const std::wstring& root);

void PrintScale(const ScaleFigures& scale);

struct DiffLoad {
    int entries = 0;
    uint64_t bytes = 0; // of the old manifest
    MemoryUse use;
};

struct DiffLoads {
    DiffLoad tenThousand;
    DiffLoad hundredThousand;
};

// Writes (or reuses) pairs of manifests of 10,000 and 100,000 entries under
// `root`, compares each pair in a child process of its own and prints the
// diff: line.
void RunDiffLoads(const std::wstring& root);
