#include "manifest/manifest_diff.h"

#include "manifest/folder_names.h"

#include <string>
#include <unordered_map>

namespace {

DiffStatus StatusOf(const ManifestEntry& before, const ManifestEntry& after)
{
    return before.checksum == after.checksum ? DiffStatus::Same : DiffStatus::Changed;
}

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

} // namespace

ManifestDiff DiffManifests(const std::vector<ManifestEntry>& before, const std::vector<ManifestEntry>& after)
{
    // The old manifest's lines by folded name: the first line of each name
    // still unpaired, and after each line the next one of the same name.
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::unordered_map<std::wstring, size_t> unpaired;
    unpaired.reserve(before.size());
    std::vector<size_t> nextOfName(before.size(), kNone);
    for (size_t at = before.size(); at-- > 0;) {
        const auto [first, inserted] = unpaired.emplace(CaseFolded(before[at].name), at);
        if (!inserted) {
            nextOfName[at] = first->second;
            first->second = at;
        }
    }
    std::vector<bool> paired(before.size(), false);

    ManifestDiff diff;
    diff.entries.reserve(after.size());
    for (const ManifestEntry& entry : after) {
        DiffEntry line;
        line.after = &entry;
        line.status = DiffStatus::Added;
        const auto found = unpaired.find(CaseFolded(entry.name));
        if (found != unpaired.end() && found->second != kNone) {
            const size_t at = found->second;
            found->second = nextOfName[at];
            paired[at] = true;
            line.before = &before[at];
            line.status = StatusOf(before[at], entry);
        }
        Count(diff.counts, line.status);
        diff.entries.push_back(line);
    }
    for (size_t at = 0; at < before.size(); ++at) {
        if (paired[at])
            continue;
        diff.entries.push_back({DiffStatus::Removed, &before[at], nullptr});
        Count(diff.counts, DiffStatus::Removed);
    }
    return diff;
}
