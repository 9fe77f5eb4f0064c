#include "formats/manifest_pairing.h"

#include "formats/case_fold.h"

#include <functional>
#include <string>

namespace {

constexpr size_t kNone = EntryPair::kNone;

// The old manifest's names by their folded form, for one pass over the new
// one: one buffer of folded names and one open-addressed table, rather than
// an allocation for each name. For each name it keeps its first line still
// unpaired, and after each line the next line of the same name.
class OldNames {
public:
    explicit OldNames(const std::vector<NamedChecksum>& entries) : m_nextOfName(entries.size(), kNone)
    {
        m_starts.reserve(entries.size() + 1);
        for (const NamedChecksum& entry : entries) {
            m_starts.push_back(m_folded.size());
            AppendCaseFolded(entry.name, m_folded);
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

} // namespace

std::vector<EntryPair> PairEntries(const std::vector<NamedChecksum>& before, const std::vector<NamedChecksum>& after)
{
    OldNames names(before);
    std::vector<bool> paired(before.size(), false);
    std::vector<EntryPair> pairs;
    pairs.reserve(after.size());
    std::wstring folded;
    for (size_t line = 0; line < after.size(); ++line) {
        EntryPair pair{DiffStatus::Added, kNone, line};
        folded.clear();
        AppendCaseFolded(after[line].name, folded);
        const size_t at = names.Take(folded);
        if (at != kNone) {
            paired[at] = true;
            pair.before = at;
            pair.status = before[at].checksum == after[line].checksum ? DiffStatus::Same : DiffStatus::Changed;
        }
        pairs.push_back(pair);
    }
    for (size_t at = 0; at < before.size(); ++at)
        if (!paired[at])
            pairs.push_back({DiffStatus::Removed, at, kNone});
    return pairs;
}
