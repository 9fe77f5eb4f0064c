// Two manifests compared: names paired as the file system compares them,
// each name's status, and the order the report takes.
#include "manifest/manifest_diff.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<ManifestEntry> Entries(const std::vector<std::pair<std::wstring, uint32_t>>& lines)
{
    std::vector<ManifestEntry> entries;
    for (const auto& [name, checksum] : lines)
        entries.push_back({CString(name.c_str()), checksum});
    return entries;
}

// One line per entry of the diff: status, name, old and new checksum ("-"
// where a side does not list it).
std::vector<std::wstring> Rendered(const ManifestDiff& diff)
{
    static const wchar_t* const kStatus[] = {L"same", L"changed", L"added", L"removed"};
    std::vector<std::wstring> lines;
    for (const DiffEntry& entry : diff.entries) {
        const auto checksum = [](const ManifestEntry* side) { return side ? std::to_wstring(side->checksum) : L"-"; };
        lines.push_back(std::wstring(kStatus[static_cast<int>(entry.status)]) + L" " + entry.Name().Str() + L" " +
                        checksum(entry.before) + L" " + checksum(entry.after));
    }
    return lines;
}

TEST(ManifestDiff, PairsNamesWithoutRegardToCaseInTheNewOrderThenTheRemoved)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::wstring, uint32_t>> before;
        std::vector<std::pair<std::wstring, uint32_t>> after;
        std::vector<std::wstring> expected;
        int counts[4]; // same, changed, added, removed
    };
    const Case cases[] = {
        {"identical", {{L"a.zip", 1}, {L"b.zip", 2}}, {{L"a.zip", 1}, {L"b.zip", 2}},
         {L"same a.zip 1 1", L"same b.zip 2 2"}, {2, 0, 0, 0}},
        {"each status, in the new order, the removed in the old order",
         {{L"gone1.dll", 9}, {L"core.dll", 1}, {L"ui.dll", 2}, {L"gone2.dll", 8}},
         {{L"ui.dll", 3}, {L"new.dll", 4}, {L"core.dll", 1}},
         {L"changed ui.dll 2 3", L"added new.dll - 4", L"same core.dll 1 1", L"removed gone1.dll 9 -", L"removed gone2.dll 8 -"},
         {1, 1, 1, 2}},
        {"case, with the new spelling shown", {{L"Core.DLL", 1}, {L"ÄRGER.zip", 5}, {L"核心.dll", 6}},
         {{L"core.dll", 1}, {L"ärger.ZIP", 7}, {L"核心.DLL", 6}},
         {L"same core.dll 1 1", L"changed ärger.ZIP 5 7", L"same 核心.DLL 6 6"}, {2, 1, 0, 0}},
        {"a checksum of 0 is a checksum like any other", {{L"empty.zip", 0}}, {{L"empty.zip", 3421780262u}},
         {L"changed empty.zip 0 3421780262"}, {0, 1, 0, 0}},
        {"names that differ by more than case stay apart", {{L"a.zip", 1}, {L"a.zip.bak", 1}}, {{L"a_zip", 1}, {L"a.zip", 1}},
         {L"added a_zip - 1", L"same a.zip 1 1", L"removed a.zip.bak 1 -"}, {1, 0, 1, 1}},
        {"a name listed twice pairs line by line", {{L"a.zip", 1}, {L"A.ZIP", 2}, {L"b.zip", 3}},
         {{L"b.zip", 3}, {L"a.zip", 2}},
         {L"same b.zip 3 3", L"changed a.zip 1 2", L"removed A.ZIP 2 -"}, {1, 1, 0, 1}},
        {"listed twice in the new", {{L"a.zip", 1}}, {{L"A.zip", 1}, {L"a.ZIP", 1}},
         {L"same A.zip 1 1", L"added a.ZIP - 1"}, {1, 0, 1, 0}},
        {"old without entries", {}, {{L"a.zip", 1}}, {L"added a.zip - 1"}, {0, 0, 1, 0}},
        {"new without entries", {{L"a.zip", 1}}, {}, {L"removed a.zip 1 -"}, {0, 0, 0, 1}},
        {"both without entries", {}, {}, {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<ManifestEntry> before = Entries(c.before);
        const std::vector<ManifestEntry> after = Entries(c.after);
        const ManifestDiff diff = DiffManifests(before, after);
        EXPECT_EQ(Rendered(diff), c.expected) << c.label;
        const int counts[4] = {diff.counts.same, diff.counts.changed, diff.counts.added, diff.counts.removed};
        EXPECT_TRUE(std::equal(counts, counts + 4, c.counts)) << c.label << ": " << testing::PrintToString(counts);
        EXPECT_EQ(diff.counts.AnyDifference(), c.counts[1] + c.counts[2] + c.counts[3] > 0) << c.label;
    }
}

// Every entry of both sides is accounted for once, whatever the overlap;
// a large pair shows it and that the pairing does not look at each name
// once per other name.
TEST(ManifestDiff, AccountsForEveryLineOfALargePairOnce)
{
    std::vector<ManifestEntry> before, after;
    for (uint32_t at = 0; at < 100000; ++at) {
        before.push_back({CString((L"file" + std::to_wstring(at) + L".zip").c_str()), at});
        // The new one drops every 1000th name, changes every 997th and adds one per 1000.
        if (at % 1000 != 0)
            after.push_back({CString((L"FILE" + std::to_wstring(at) + L".ZIP").c_str()), at % 997 == 0 ? at + 1 : at});
        if (at % 1000 == 1)
            after.push_back({CString((L"extra" + std::to_wstring(at) + L".zip").c_str()), at});
    }
    const ManifestDiff diff = DiffManifests(before, after);
    EXPECT_EQ(diff.counts.removed, 100);
    EXPECT_EQ(diff.counts.added, 100);
    EXPECT_EQ(diff.counts.changed, 100); // 997 times 1 to 100; 0 is dropped
    EXPECT_EQ(diff.counts.same, 100000 - 100 - 100);
    ASSERT_EQ(diff.entries.size(), after.size() + 100);
    for (size_t at = 0; at < after.size(); ++at)
        ASSERT_EQ(diff.entries[at].after, &after[at]) << at;
    for (size_t at = after.size(); at < diff.entries.size(); ++at)
        ASSERT_EQ(diff.entries[at].before, &before[(at - after.size()) * 1000]) << at;
}

} // namespace
