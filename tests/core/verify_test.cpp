// Checking a folder against its manifest: verdicts, their order, and new files.
#include "framework/exception_report.h"
#include "manifest/generate.h"
#include "manifest/selection.h"
#include "release/verify.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Finding {
    std::wstring name;
    Verdict verdict;
    uint32_t expected;
    uint32_t actual;
    int failureCause; // -1: no failure passed

    bool operator==(const Finding& o) const
    {
        return name == o.name && verdict == o.verdict && expected == o.expected && actual == o.actual &&
               failureCause == o.failureCause;
    }
};

void PrintTo(const Finding& f, std::ostream* os)
{
    *os << testing::PrintToString(f.name) << " verdict " << static_cast<int>(f.verdict) << " expected " << f.expected
        << " actual " << f.actual << " cause " << f.failureCause;
}

class RecordingReport : public VerifyReport {
public:
    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        auto* fileError = dynamic_cast<CFileException*>(failure);
        findings.push_back({entry.name.Str(), verdict, entry.checksum, actual, fileError ? fileError->m_cause : -1});
    }
    void OnNewFile(const wchar_t* name) override { newFiles.push_back(name); }

    std::vector<Finding> findings;
    std::vector<std::wstring> newFiles;
};

ParsedManifest ManifestOf(const TempFolder& folder, std::initializer_list<std::wstring> entries)
{
    ParsedManifest manifest;
    for (const std::wstring& line : entries) {
        const size_t separator = line.rfind(L';');
        manifest.entries.push_back({CString(line.substr(0, separator).c_str()),
                                    static_cast<uint32_t>(std::stoul(line.substr(separator + 1)))});
    }
    manifest.version = L"1";
    manifest.folder = folder.Path().c_str();
    return manifest;
}

VerifyCounts Verify(const TempFolder& folder, const ParsedManifest& manifest, std::optional<int> type,
                    RecordingReport& report)
{
    return VerifyFolder(CString(folder.Path().c_str()), manifest, type, report);
}

TEST(VerifyFolder, FindsEveryFileOfAFreshManifestMatching)
{
    TempFolder folder;
    folder.AddFile(L"app.zip", "123456789");
    folder.AddFile(L"a;b.zip", "abc");
    folder.AddFile(L"empty.zip");
    ASSERT_EQ(GenerateCrcFile(CString(folder.Path().c_str()), CString(L"1"), 0), GenerateOutcome::Succeeded);
    ParsedManifest manifest;
    CFileException openError;
    ASSERT_TRUE(ReadManifestFile(CString(folder.Path().c_str()), manifest, openError));

    RecordingReport report;
    const VerifyCounts counts = Verify(folder, manifest, FileTypeZip, report);
    EXPECT_TRUE(counts.AllMatch());
    EXPECT_EQ(counts.matching, 3);
    ASSERT_EQ(report.findings.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(report.findings[i].name, manifest.entries[i].name.Str()) << "in the manifest's order";
        EXPECT_EQ(report.findings[i].verdict, Verdict::Matching) << i;
        EXPECT_EQ(report.findings[i].actual, manifest.entries[i].checksum) << i;
    }
    EXPECT_TRUE(report.newFiles.empty());
}

TEST(VerifyFolder, TellsChangedMissingAndUnreadableFilesApart)
{
    TempFolder folder;
    folder.AddFile(L"changed.zip", "123456780");
    folder.AddFile(L"now-empty.zip");
    folder.AddFile(L"was-empty.zip", "abc");
    const std::wstring locked = folder.AddFile(L"locked.zip", "123456789");
    folder.AddFile(L"Case.zip", "abc");
    HANDLE holder = ::CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    const ParsedManifest manifest = ManifestOf(folder, {L"changed.zip;3421780262", L"gone.zip;891568578",
                                                        L"gone-empty.zip;0", L"now-empty.zip;891568578",
                                                        L"was-empty.zip;0", L"locked.zip;3421780262", L"case.ZIP;891568578"});
    RecordingReport report;
    const VerifyCounts counts = Verify(folder, manifest, std::nullopt, report);
    ::CloseHandle(holder);

    const std::vector<Finding> expected = {
        {L"changed.zip", Verdict::Changed, 3421780262u, 2988999042u, -1},
        {L"gone.zip", Verdict::Missing, 891568578u, 0, -1},
        {L"gone-empty.zip", Verdict::Missing, 0, 0, -1},
        {L"now-empty.zip", Verdict::Changed, 891568578u, 0, -1},
        {L"was-empty.zip", Verdict::Changed, 0, 891568578u, -1},
        {L"locked.zip", Verdict::Unreadable, 3421780262u, 0, CFileException::sharingViolation},
        {L"case.ZIP", Verdict::Matching, 891568578u, 891568578u, -1},
    };
    EXPECT_EQ(report.findings, expected);
    EXPECT_EQ(counts.matching, 1);
    EXPECT_EQ(counts.changed, 3);
    EXPECT_EQ(counts.missing, 2);
    EXPECT_EQ(counts.unreadable, 1);
    EXPECT_FALSE(counts.AllMatch());
}

TEST(VerifyFolder, ReportsSelectedFilesTheManifestDoesNotListOnlyWhenAsked)
{
    TempFolder folder;
    folder.AddFile(L"listed.zip", "abc");
    folder.AddFile(L"new.zip", "abc");
    folder.AddFile(L"new.dll", "abc");
    folder.AddFile(L"notes.txt", "abc");
    folder.AddFolder(L"sub.zip");
    const ParsedManifest manifest = ManifestOf(folder, {L"LISTED.zip;891568578"});

    struct Case {
        std::optional<int> type;
        std::vector<std::wstring> newFiles;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {FileTypeZip, {L"new.zip"}},
        {FileTypeModules, {L"new.dll"}},
    };
    for (const Case& c : cases) {
        RecordingReport report;
        const VerifyCounts counts = Verify(folder, manifest, c.type, report);
        EXPECT_EQ(report.newFiles, c.newFiles) << c.type.value_or(-1);
        EXPECT_EQ(counts.added, static_cast<int>(c.newFiles.size()));
        EXPECT_EQ(counts.AllMatch(), c.newFiles.empty());
    }
}

TEST(VerifyFolder, TakesNoOtherSpellingOfANameForTheFileItNames)
{
    TempFolder folder;
    const std::wstring longName = L"Long release archive.zip";
    const std::wstring longPath = folder.AddFile(longName, "123456789");
    folder.AddFile(L"app.zip", "123456789");
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE(::GetShortPathNameW(longPath.c_str(), shortPath, MAX_PATH), 0u);
    const std::wstring shortName = wcsrchr(shortPath, L'\\') + 1;
    ASSERT_NE(shortName, longName) << "the system gives the file a short name of its own";

    struct Case {
        std::wstring listed;
        Verdict verdict;
    };
    const Case cases[] = {
        {shortName, Verdict::Missing},   {L"app.zip.", Verdict::Missing}, {L"app.zip ", Verdict::Missing},
        {L"app.zip. .", Verdict::Missing}, {L"APP.ZIP", Verdict::Matching}, {L"app.zip", Verdict::Matching},
    };
    ParsedManifest manifest = ManifestOf(folder, {});
    for (const Case& c : cases)
        manifest.entries.push_back({CString(c.listed.c_str()), 3421780262u});
    RecordingReport report;
    Verify(folder, manifest, FileTypeZip, report);
    ASSERT_EQ(report.findings.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(report.findings[i].verdict, cases[i].verdict) << testing::PrintToString(cases[i].listed);
        EXPECT_EQ(report.findings[i].actual, cases[i].verdict == Verdict::Matching ? 3421780262u : 0u)
            << testing::PrintToString(cases[i].listed) << ": nothing is read under another name";
    }
    EXPECT_EQ(report.newFiles, std::vector<std::wstring>{longName}) << "listed only under its short name";
}

TEST(VerifyFolder, AProgressReportThatFailsStopsTheCheckWithoutBlamingTheFileItWaitedFor)
{
    TempFolder folder;
    folder.AddFile(L"app.zip", "123456789");
    folder.AddFile(L"b.zip", "abc");
    const ParsedManifest manifest = ManifestOf(folder, {L"app.zip;3421780262", L"b.zip;891568578"});
    class FailingProgress : public RecordingReport {
        void OnBytesOfAllChecked(uint64_t) override { AfxThrowMemoryException(); } // out of memory drawing it
    };
    for (unsigned workers : {1u, 4u}) {
        FailingProgress report;
        bool raised = false;
        try {
            VerifyFolder(CString(folder.Path().c_str()), manifest, std::nullopt, report, workers);
        } catch (CException* error) {
            raised = error == CMemoryException::Instance();
            error->Delete();
        }
        EXPECT_TRUE(raised) << workers << " workers: the progress report's failure ends the check";
        const std::vector<Finding> expected = {{L"app.zip", Verdict::Matching, 3421780262u, 3421780262u, -1}};
        EXPECT_EQ(report.findings, expected) << workers << " workers: the file's own verdict, and none after it";
    }
}

// A window's 停止: the check ends while a large file is being read, with
// the findings before it, no new files looked for, and proves nothing.
TEST(VerifyFolder, StopsWhenTheReportAsksAndThenProvesNothing)
{
    TempFolder folder;
    folder.AddFile(L"app.zip", "123456789");
    folder.AddSparseFile(L"big.zip", 64LL << 30); // minutes to read whole
    const ParsedManifest manifest = ManifestOf(folder, {L"app.zip;3421780262", L"big.zip;1", L"c.zip;2"});
    class StoppingReport : public RecordingReport {
    public:
        void OnChecking(const ManifestEntry& entry, uint64_t) override { m_stop = m_stop || entry.name.Str() == L"big.zip"; }
        bool StopRequested() const override { return m_stop; }

    private:
        bool m_stop = false;
    };
    for (unsigned workers : {1u, 4u}) {
        StoppingReport report;
        const ULONGLONG started = ::GetTickCount64();
        const VerifyCounts counts = VerifyFolder(CString(folder.Path().c_str()), manifest, FileTypeZip, report, workers);
        EXPECT_LT(::GetTickCount64() - started, 30000u) << workers << " workers";
        EXPECT_TRUE(counts.stopped);
        EXPECT_FALSE(counts.AllMatch());
        const std::vector<Finding> expected = {{L"app.zip", Verdict::Matching, 3421780262u, 3421780262u, -1}};
        EXPECT_EQ(report.findings, expected) << workers << " workers";
        EXPECT_TRUE(report.newFiles.empty());
    }
}

TEST(VerifyFolder, ReachesFilesDeeperThanTheClassicPathLimit)
{
    TempFolder root;
    const std::wstring folder = root.AddDeepFolder(300);
    WriteFileBytes(folder + L"\\app.zip", "123456789");
    WriteFileBytes(folder + L"\\empty.zip", "");
    const std::wstring tooLongForAName(300, L'n');
    ParsedManifest manifest;
    for (const auto& [name, checksum] : {std::pair<std::wstring, uint32_t>{L"app.zip", 3421780262u},
                                         {L"empty.zip", 0u}, {L"gone.zip", 7u}, {tooLongForAName, 5u}})
        manifest.entries.push_back({CString(name.c_str()), checksum});
    RecordingReport report;
    const VerifyCounts counts = VerifyFolder(CString(folder.c_str()), manifest, FileTypeZip, report);
    const std::vector<Finding> expected = {{L"app.zip", Verdict::Matching, 3421780262u, 3421780262u, -1},
                                           {L"empty.zip", Verdict::Matching, 0, 0, -1},
                                           {L"gone.zip", Verdict::Missing, 7, 0, -1},
                                           {tooLongForAName, Verdict::Missing, 5, 0, -1}};
    EXPECT_EQ(report.findings, expected) << "a name is never cut to another";
    EXPECT_TRUE(report.newFiles.empty());
    EXPECT_EQ(counts.matching, 2);
}

} // namespace
