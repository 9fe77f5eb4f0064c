#include "manifest/manifest_diff.h"

namespace {

void Count(DiffCounts& counts, DiffStatus status)
{
    switch (status) {
    case DiffStatus::Same:
        ++counts.same;
        break;
    case DiffStatus::Changed:
        ++counts.changed;
        break;
    case DiffStatus::Added:
        ++counts.added;
        break;
    case DiffStatus::Removed:
        ++counts.removed;
        break;
    }
}

// The entries as the portable pairing takes them: views of their names.
std::vector<NamedChecksum> Named(const std::vector<ManifestEntry>& entries)
{
    std::vector<NamedChecksum> named;
    named.reserve(entries.size());
    for (const ManifestEntry& entry : entries)
        named.push_back({entry.name.Str(), entry.checksum});
    return named;
}

} // namespace

ManifestDiff DiffManifests(const std::vector<ManifestEntry>& before, const std::vector<ManifestEntry>& after)
{
    const std::vector<EntryPair> pairs = PairEntries(Named(before), Named(after));
    ManifestDiff diff;
    diff.entries.reserve(pairs.size());
    for (const EntryPair& pair : pairs) {
        diff.entries.push_back({pair.status, pair.before == EntryPair::kNone ? nullptr : &before[pair.before],
                                pair.after == EntryPair::kNone ? nullptr : &after[pair.after]});
        Count(diff.counts, pair.status);
    }
    return diff;
}
