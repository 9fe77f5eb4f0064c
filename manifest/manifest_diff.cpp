#include "manifest/manifest_diff.h"

#include "manifest/folder_names.h"

#include <functional>
#include <string>
#include <string_view>

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// The old manifest's names by their folded form, for one pass over the new
// one: one buffer of folded names and one open-addressed table, rather than
// an allocation for each name. For each name it keeps its first line still
// unpaired, and after each line the next line of the same name.
class OldNames {
public:
    explicit OldNames(const std::vector<ManifestEntry>& entries) : m_nextOfName(entries.size(), kNone)
    {
        m_starts.reserve(entries.size() + 1);
        for (const ManifestEntry& entry : entries) {
            m_starts.push_back(m_folded.size());
            AppendCaseFolded(entry.name.Str(), m_folded);
        }
        m_starts.push_back(m_folded.size());

        size_t slots = 16;
        while (slots < entries.size() * 2)
            slots *= 2;
        m_slots.assign(slots, Slot());
        // Backwards, so that each name's chain runs in the manifest's order.
        for (size_t at = entries.size(); at-- > 0;) {
            Slot& slot = SlotFor(Folded(at));
            if (slot.name != kNone)
                m_nextOfName[at] = slot.first;
            else
                slot.name = at;
            slot.first = at;
        }
    }

    // Takes the first unpaired line named `folded`; kNone when there is none.
    size_t Take(std::wstring_view folded)
    {
        Slot& slot = SlotFor(folded);
        const size_t at = slot.first;
        if (at != kNone)
            slot.first = m_nextOfName[at];
        return at;
    }

private:
    struct Slot {
        size_t name = kNone;  // a line that bears the name; kNone: a free slot
        size_t first = kNone; // the first line of the name still unpaired
    };

    std::wstring_view Folded(size_t at) const
    {
        return std::wstring_view(m_folded).substr(m_starts[at], m_starts[at + 1] - m_starts[at]);
    }

    // The slot of the name, or the free slot where it would go.
    Slot& SlotFor(std::wstring_view folded)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t at = std::hash<std::wstring_view>()(folded) & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.name == kNone || Folded(slot.name) == folded)
                return slot;
        }
    }

    std::wstring m_folded;
    std::vector<size_t> m_starts;
    std::vector<size_t> m_nextOfName;
    std::vector<Slot> m_slots; // more than twice as many as names: never full
};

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
    OldNames names(before);
    std::vector<bool> paired(before.size(), false);
    ManifestDiff diff;
    diff.entries.reserve(after.size());
    std::wstring folded;
    for (const ManifestEntry& entry : after) {
        DiffEntry line{DiffStatus::Added, nullptr, &entry};
        folded.clear();
        AppendCaseFolded(entry.name.Str(), folded);
        const size_t at = names.Take(folded);
        if (at != kNone) {
            paired[at] = true;
            line.before = &before[at];
            line.status = before[at].checksum == entry.checksum ? DiffStatus::Same : DiffStatus::Changed;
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
