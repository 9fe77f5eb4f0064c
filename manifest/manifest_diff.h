// What changed between two manifests: their entries paired by
// formats/manifest_pairing (by name, without regard to case), each pair, or
// lone entry, given its status.
#pragma once

#include "formats/manifest_pairing.h"
#include "manifest/manifest_reader.h"

#include <vector>

struct DiffEntry {
    DiffStatus status = DiffStatus::Same;
    // The entries of each side; null on the side that does not list the name.
    const ManifestEntry* before = nullptr;
    const ManifestEntry* after = nullptr;

    // The name as the new manifest spells it, where it lists it.
    const CString& Name() const { return after ? after->name : before->name; }
};

struct DiffCounts {
    int same = 0;
    int changed = 0;
    int added = 0;
    int removed = 0;

    bool AnyDifference() const { return changed != 0 || added != 0 || removed != 0; }
};

struct ManifestDiff {
    // The new manifest's entries in its order, then the removed ones in the
    // old manifest's order.
    std::vector<DiffEntry> entries;
    DiffCounts counts;
};

// Pairs the two lists of entries. A name that one manifest lists more than
// once is paired line by line: its first line in the old manifest with its
// first line in the new one, the second with the second, and so on; a line
// left over is added or removed. The result points into both lists, which
// must outlive it.
ManifestDiff DiffManifests(const std::vector<ManifestEntry>& before, const std::vector<ManifestEntry>& after);
