// A release checked from the path that names it: a stop ends the check
// wherever it is, in a release ZIP's records and in its unlisted members
// (read before any listed file) too, and the check is told as stopped.
#include "release/check_release.h"
#include "temp_folder.h"
#include "zip_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stop asked for from the start, once the manifest is read, or never;
// and the steps the check told.
class StepsReport : public ReleaseCheckReport {
public:
    enum class StopAt { Never, Start, Begin };

    explicit StepsReport(StopAt stopAt) : m_stopAt(stopAt) {}

    void Refused(const ManifestProblem& problem) override { refused = problem.message.Str(); }
    void Begin(const CString&, const ParsedManifest&) override { begun = true; }
    void BeginSfv(const CString&, const CString&, const SfvManifest&) override { begun = true; }
    void BeginDigests(const CString&, const CString&, const DigestManifest&, bool) override { begun = true; }
    void OnStart(size_t, uint64_t) override { started = true; }
    void OnEntry(const ManifestEntry& entry, Verdict, uint32_t, CException*) override
    {
        entries.push_back(entry.name.Str());
    }
    void OnNewFile(const wchar_t*) override {}
    void End(const VerifyCounts& counts, bool) override
    {
        ended = true;
        stopped = counts.stopped;
    }
    bool StopRequested() const override
    {
        return m_stopAt == StopAt::Start || (m_stopAt == StopAt::Begin && begun);
    }

    std::wstring refused;
    bool begun = false;
    bool started = false; // the listed files' check began
    std::vector<std::wstring> entries;
    bool ended = false;
    bool stopped = false;

private:
    StopAt m_stopAt;
};

} // namespace

TEST(CheckRelease, AStopEndsTheCheckOfAReleaseZipInItsRecordsAndInItsUnlistedMembers)
{
    // The manifest lists app.dll; data.bin is checked first for where its
    // deflate stream ends.
    RawArchive archive;
    const auto add = [&](const std::string& name, const std::string& data) {
        RawMember& member = archive.members.emplace_back();
        member.name = name;
        member.data = data;
        member.deflate = true;
    };
    add("filecrc.txt", ManifestBytes({L"Version:1.0", L"app.dll;3421780262", L"Folder:D:\\rel"}));
    add("app.dll", "123456789");
    add("data.bin", std::string(4 << 20, '\0'));
    TempFolder folder;
    const CString path(folder.AddFile(L"release.zip", BuildZip(archive)).c_str());

    using StopAt = StepsReport::StopAt;
    struct Case {
        StopAt stopAt;
        CheckOutcome outcome;
        bool begun;
        bool started;
        std::vector<std::wstring> entries;
    };
    const Case cases[] = {
        {StopAt::Never, CheckOutcome::Verified, true, true, {L"app.dll"}},
        // In the archive's records: the manifest is never read.
        {StopAt::Start, CheckOutcome::Stopped, false, false, {}},
        // In the unlisted members: no listed file is checked.
        {StopAt::Begin, CheckOutcome::Stopped, true, false, {}},
    };
    for (const Case& test : cases) {
        StepsReport report(test.stopAt);
        EXPECT_EQ(CheckRelease(path, nullptr, 2, report), test.outcome) << static_cast<int>(test.stopAt);
        EXPECT_EQ(report.refused, L"") << static_cast<int>(test.stopAt);
        EXPECT_EQ(report.begun, test.begun) << static_cast<int>(test.stopAt);
        EXPECT_EQ(report.started, test.started) << static_cast<int>(test.stopAt);
        EXPECT_EQ(report.entries, test.entries) << static_cast<int>(test.stopAt);
        EXPECT_TRUE(report.ended) << static_cast<int>(test.stopAt);
        EXPECT_EQ(report.stopped, test.outcome == CheckOutcome::Stopped) << static_cast<int>(test.stopAt);
    }
}
