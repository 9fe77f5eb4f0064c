// Two manifests' entries paired by name as the file system compares names
// (without regard to case), each pair, or lone entry, given its status.
// Plain C++ over names and checksums: manifest/manifest_diff hands the
// entries over and turns the pairs into its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum class DiffStatus {
    Same,    // in both, with equal checksums
    Changed, // in both, with different checksums
    Added,   // only in the new manifest
    Removed, // only in the old manifest
};

struct NamedChecksum {
    std::wstring_view name;
    uint32_t checksum = 0;
};

struct EntryPair {
    static constexpr size_t kNone = static_cast<size_t>(-1);
    DiffStatus status = DiffStatus::Same;
    size_t before = kNone; // the old manifest's line (index), or kNone
    size_t after = kNone;  // the new manifest's line, or kNone
};

// The new manifest's entries in its order, then the removed ones in the old
// manifest's order. A name that one manifest lists more than once is paired
// line by line: its first line in the old manifest with its first line in
// the new one, the second with the second, and so on; a line left over is
// added or removed.
std::vector<EntryPair> PairEntries(const std::vector<NamedChecksum>& before, const std::vector<NamedChecksum>& after);
