#include "release/verify.h"

#include "manifest/folder_scan.h"
#include "release/digest_manifest.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The listed file's path, when it is to be read: false, with the verdict,
// when the folder does not list the name. The system reaches a file by more
// spellings than the name its folder lists: by its short 8.3 name, and with
// trailing dots and blanks dropped. A name the folder does not list stands
// for no file of it; where a folder on its way cannot be listed, the name is
// not opened either. A listed name is opened exactly as it is spelt
// (FilePath::Child): "app.zip." is never app.zip.
bool Locate(const FilePath& folder, const FolderNames& names, const ManifestEntry& entry, FilePath& path,
            FileVerdict& verdict)
{
    path = folder.Child(entry.name);
    CFileException unlisted;
    switch (names.Look(entry.name, &unlisted)) {
    case FolderNames::Presence::Listed:
        return true;
    case FolderNames::Presence::NotListed:
        verdict.verdict = Verdict::Missing;
        return false;
    case FolderNames::Presence::Unknown:
        // Without the names of a folder on its way, the name could reach
        // another file: nothing is opened.
        verdict.verdict = Verdict::Unreadable;
        verdict.failure = FileFailure(unlisted.m_cause, unlisted.m_lOsError, unlisted.m_strFileName);
        break;
    }
    return false;
}

bool EndsWithNoCase(const wchar_t* name, const wchar_t* ending)
{
    const size_t length = wcslen(name);
    const size_t endingLength = wcslen(ending);
    return length >= endingLength && _wcsicmp(name + length - endingLength, ending) == 0;
}

// A checksum list, a sidecar or a signature file, by its name: what lies
// beside a list and is never one of the files it is about.
bool IsListCompanion(const wchar_t* name)
{
    for (const wchar_t* ending : {L".sfv", L".asc", L".sig", L".minisig"})
        if (EndsWithNoCase(name, ending))
            return true;
    return IsDigestListName(name);
}

void ReportNewFiles(ReleaseFiles& files, const ParsedManifest& manifest, int fileType, const ListRules& rules,
                    VerifyReport& report, VerifyCounts& counts)
{
    std::unordered_set<std::wstring> listed;
    try {
        for (const ManifestEntry& entry : manifest.entries)
            listed.insert(CaseFolded(entry.name));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    files.ForEachFileOfType(fileType, [&](const wchar_t* name) {
        if (listed.count(CaseFolded(name)) != 0)
            return;
        if (!rules.listName.IsEmpty() && (CaseFolded(name) == CaseFolded(rules.listName) || IsListCompanion(name)))
            return;
        ++counts.added;
        report.OnNewFile(name);
    });
}

// The files of a folder on disk.
class FolderFiles : public ReleaseFiles {
public:
    FolderFiles(const CString& folder, FolderNames names)
        : m_folder(folder), m_path(FilePath(folder).Resolved()), m_names(std::move(names))
    {
    }

    uint64_t SizeOf(const CString& name) const override { return m_names.SizeOf(name); }

    bool Prepare(size_t, const ManifestEntry& entry, ChecksumJob& job, FileVerdict& verdict) override
    {
        if (!Locate(m_path, m_names, entry, job.path, verdict))
            return false;
        job.key = CaseFolded(entry.name);
        return true;
    }

    FileVerdict Judge(size_t, const ManifestEntry& entry, ChecksumResult result) override
    {
        return VerdictOfReading(entry, std::move(result));
    }

    void ForEachFileOfType(int fileType, const std::function<void(const wchar_t* name)>& visit) override
    {
        ForEachSelectedFileOrRaise(m_folder, fileType, PathReach::AnyLength,
                                   [&](const WIN32_FIND_DATAW& file) { visit(file.cFileName); });
    }

private:
    CString m_folder;
    FilePath m_path;
    FolderNames m_names;
};

// Starts `workers` on the listed files that are to be read; `known` holds
// the verdicts of the others, `read` tells which are read.
std::unique_ptr<ChecksumWorkers> StartReading(ReleaseFiles& files, const ParsedManifest& manifest, unsigned workers,
                                              std::vector<bool>& read, std::vector<FileVerdict>& known)
{
    std::vector<ChecksumJob> jobs;
    try {
        read.assign(manifest.entries.size(), false);
        known.resize(manifest.entries.size());
        for (size_t at = 0; at < manifest.entries.size(); ++at) {
            ChecksumJob job;
            if (files.Prepare(at, manifest.entries[at], job, known[at])) {
                if (!job.path.IsEmpty())
                    job.digest = files.DigestWanted(at);
                jobs.push_back(std::move(job));
                read[at] = true;
            }
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    auto reading = std::make_unique<ChecksumWorkers>(workers);
    reading->Start(std::move(jobs));
    return reading;
}

// For a file a digest list lists, Matching and Changed come from its digest.
Verdict DigestVerdict(const ReleaseFiles& files, size_t index, Verdict verdict)
{
    const digests::Digest* expected = files.DigestExpected(index);
    if (expected == nullptr || (verdict != Verdict::Matching && verdict != Verdict::Changed))
        return verdict;
    const digests::Digest* found = files.DigestFound(index);
    return found != nullptr && *found == *expected ? Verdict::Matching : Verdict::Changed;
}

void Count(Verdict verdict, VerifyCounts& counts)
{
    switch (verdict) {
    case Verdict::Matching:
        ++counts.matching;
        break;
    case Verdict::Changed:
        ++counts.changed;
        break;
    case Verdict::Missing:
        ++counts.missing;
        break;
    case Verdict::Unreadable:
        ++counts.unreadable;
        break;
    }
}

} // namespace

VerifyCounts VerifyFiles(ReleaseFiles& files, const ParsedManifest& manifest, std::optional<int> newFilesOfType,
                         VerifyReport& report, unsigned workers, const ListRules& rules)
{
    VerifyCounts counts;
    std::vector<uint64_t> sizes;
    uint64_t bytes = 0;
    try {
        for (const ManifestEntry& entry : manifest.entries)
            bytes += sizes.emplace_back(files.SizeOf(entry.name));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    report.OnStart(manifest.entries.size(), bytes);
    ProgressFeed progress([&](uint64_t done) { report.OnBytesOfAllChecked(done); },
                          [&report] { return report.StopRequested(); });
    std::vector<bool> read;
    std::vector<FileVerdict> known;
    const std::unique_ptr<ChecksumWorkers> reading = StartReading(files, manifest, std::max(workers, 1u), read, known);
    for (size_t at = 0; at < manifest.entries.size(); ++at) {
        const ManifestEntry& entry = manifest.entries[at];
        if (progress.StopRequested()) {
            counts.stopped = true;
            return counts;
        }
        report.OnChecking(entry, sizes[at]);
        FileVerdict verdict;
        if (read[at]) {
            ChecksumResult result;
            if (!reading->TakeNextUnlessStopped(progress, result)) {
                counts.stopped = true;
                return counts;
            }
            if (result.digest)
                files.KeepDigest(at, *result.digest);
            verdict = files.Judge(at, entry, std::move(result));
        } else {
            verdict = std::move(known[at]);
        }
        if (files.Refused())
            return counts;
        if (rules.ignoreMissing && verdict.verdict == Verdict::Missing) {
            ++counts.notDownloaded;
            report.OnNotDownloaded(entry);
            progress.RaiseIfFailed();
            continue;
        }
        verdict.verdict = DigestVerdict(files, at, verdict.verdict);
        Count(verdict.verdict, counts);
        if (const digests::Digest* expected = files.DigestExpected(at))
            report.OnEntryDigests(*expected, files.DigestFound(at));
        report.OnEntry(entry, verdict.verdict, verdict.actual,
                       verdict.verdict == Verdict::Unreadable ? verdict.failure.get() : nullptr);
        // The file's verdict stands; a failure of the progress display
        // stops the check after it.
        progress.RaiseIfFailed();
    }
    if (newFilesOfType) {
        if (report.StopRequested())
            counts.stopped = true;
        else
            ReportNewFiles(files, manifest, *newFilesOfType, rules, report, counts);
    }
    return counts;
}

bool ListFolderNames(const CString& folder, std::optional<FolderNames>& names, ManifestProblem& problem)
{
    names.emplace(folder);
    if (names->Known())
        return true;
    problem = FolderNotListedProblem(folder, names->ListingError());
    return false;
}

VerifyCounts VerifyFolder(const CString& folder, const ParsedManifest& manifest, std::optional<int> newFilesOfType,
                          VerifyReport& report, unsigned workers)
{
    return VerifyFolder(folder, FolderNames(folder), manifest, newFilesOfType, report, workers);
}

VerifyCounts VerifyFolder(const CString& folder, FolderNames names, const ParsedManifest& manifest,
                          std::optional<int> newFilesOfType, VerifyReport& report, unsigned workers,
                          const ListRules& rules)
{
    FolderFiles files(folder, std::move(names));
    return VerifyFiles(files, manifest, newFilesOfType, report, workers, rules);
}

VerifyCounts VerifyFolderDigests(const CString& folder, FolderNames names, const ParsedManifest& manifest,
                                 std::vector<digests::Digest> expected, std::optional<int> newFilesOfType,
                                 VerifyReport& report, unsigned workers, const ListRules& rules)
{
    FolderFiles files(folder, std::move(names));
    files.ExpectDigests(std::move(expected));
    return VerifyFiles(files, manifest, newFilesOfType, report, workers, rules);
}

std::unique_ptr<ReleaseFiles> MakeFolderFiles(const CString& folder, FolderNames names)
{
    try {
        return std::make_unique<FolderFiles>(folder, std::move(names));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}
