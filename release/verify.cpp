#include "release/verify.h"

#include "framework/file.h"
#include "framework/path_buffer.h"
#include "manifest/crc32.h"
#include "manifest/folder_scan.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Whether a file whose checksum came out as 0 is there at all: opened as
// GetFileCrc opens it, so that the same causes stop it.
Verdict DiagnoseZero(const wchar_t* path, uint32_t expected, CFileException& openError)
{
    CFile file;
    if (file.Open(path, kFileCrcOpenFlags, &openError))
        return expected == 0 ? Verdict::Matching : Verdict::Changed;
    if (openError.m_lOsError == ERROR_FILE_NOT_FOUND || openError.m_lOsError == ERROR_PATH_NOT_FOUND)
        return Verdict::Missing;
    return Verdict::Unreadable;
}

// The listed file's path, when it is to be read: false, with the verdict,
// when the path does not fit or the folder does not list the name. The
// system reaches a file by more spellings than the name its folder lists:
// by its short 8.3 name, and with trailing dots and blanks dropped. A name
// the folder does not list stands for no file of it.
bool Locate(const CString& folder, const FolderNames& names, const ManifestEntry& entry, CPathBuffer& path,
            Verdict& verdict, CFileException& openError)
{
    if (!path.Compose(folder, entry.name)) {
        openError.Set(CFileException::badPath, ERROR_FILENAME_EXCED_RANGE, folder + L"\\" + entry.name);
        verdict = Verdict::Unreadable;
        return false;
    }
    if (names.Known() && !names.Lists(entry.name)) {
        verdict = Verdict::Missing;
        return false;
    }
    return true;
}

// The verdict on a file read with the checksum `actual`.
Verdict VerdictOf(const wchar_t* path, const ManifestEntry& entry, uint32_t actual, CFileException& openError)
{
    if (actual != 0)
        return actual == entry.checksum ? Verdict::Matching : Verdict::Changed;
    // 0 is also what a missing or locked file gives.
    return DiagnoseZero(path, entry.checksum, openError);
}

void ReportNewFiles(ReleaseFiles& files, const ParsedManifest& manifest, int fileType, VerifyReport& report,
                    VerifyCounts& counts)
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
        ++counts.added;
        report.OnNewFile(name);
    });
}

// The files of a folder on disk.
class FolderFiles : public ReleaseFiles {
public:
    FolderFiles(const CString& folder, FolderNames names) : m_folder(folder), m_names(std::move(names)) {}

    uint64_t SizeOf(const CString& name) const override { return m_names.SizeOf(name); }

    bool Prepare(size_t, const ManifestEntry& entry, ChecksumJob& job) override
    {
        CPathBuffer path;
        Verdict verdict = Verdict::Missing;
        if (!Locate(m_folder, m_names, entry, path, verdict, m_openError))
            return false;
        job.path = path.Get();
        job.key = CaseFolded(entry.name);
        return true;
    }

    Verdict Judge(size_t, const ManifestEntry& entry, const uint32_t* crc, uint32_t& actual,
                  CException*& failure) override
    {
        m_openError.Set(CFileException::none, -1, nullptr);
        actual = 0;
        CPathBuffer path;
        Verdict verdict = Verdict::Missing;
        if (crc == nullptr)
            Locate(m_folder, m_names, entry, path, verdict, m_openError);
        else {
            path.Compose(m_folder, entry.name);
            actual = *crc;
            verdict = VerdictOf(path.Get(), entry, actual, m_openError);
        }
        failure = verdict == Verdict::Unreadable ? &m_openError : nullptr;
        return verdict;
    }

    void ForEachFileOfType(int fileType, const std::function<void(const wchar_t* name)>& visit) override
    {
        ForEachSelectedFile(m_folder, fileType, [&](const WIN32_FIND_DATAW& file) { visit(file.cFileName); });
    }

private:
    CString m_folder;
    FolderNames m_names;
    CFileException m_openError;
};

// Starts `workers` on the listed files that are to be read; `read` tells
// which those are.
std::unique_ptr<ChecksumWorkers> StartReading(ReleaseFiles& files, const ParsedManifest& manifest, unsigned workers,
                                              std::vector<bool>& read)
{
    std::vector<ChecksumJob> jobs;
    try {
        read.assign(manifest.entries.size(), false);
        for (size_t at = 0; at < manifest.entries.size(); ++at) {
            ChecksumJob job;
            if (files.Prepare(at, manifest.entries[at], job)) {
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
                         VerifyReport& report, unsigned workers)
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
    const std::function<void(uint64_t)> onAllBytes = [&](uint64_t done) { report.OnBytesOfAllChecked(done); };
    std::vector<bool> read;
    const std::unique_ptr<ChecksumWorkers> reading = StartReading(files, manifest, std::max(workers, 1u), read);
    const std::function<bool()> stopRequested = [&report] { return report.StopRequested(); };
    for (size_t at = 0; at < manifest.entries.size(); ++at) {
        const ManifestEntry& entry = manifest.entries[at];
        if (report.StopRequested()) {
            counts.stopped = true;
            return counts;
        }
        report.OnChecking(entry, sizes[at]);
        uint32_t actual = 0;
        CException* failure = nullptr;
        Verdict verdict = Verdict::Unreadable;
        RaisedException raised;
        try {
            if (read[at]) {
                ChecksumResult result;
                if (!reading->TakeNextUnlessStopped(result, onAllBytes, stopRequested)) {
                    counts.stopped = true;
                    return counts;
                }
                if (result.failure)
                    throw result.failure.release();
                verdict = files.Judge(at, entry, &result.crc, actual, failure);
            } else {
                verdict = files.Judge(at, entry, nullptr, actual, failure);
            }
        } catch (CException* error) {
            raised.reset(error);
            failure = error;
        }
        Count(verdict, counts);
        report.OnEntry(entry, verdict, actual, verdict == Verdict::Unreadable ? failure : nullptr);
    }
    if (newFilesOfType) {
        if (report.StopRequested())
            counts.stopped = true;
        else
            ReportNewFiles(files, manifest, *newFilesOfType, report, counts);
    }
    return counts;
}

VerifyCounts VerifyFolder(const CString& folder, const ParsedManifest& manifest, std::optional<int> newFilesOfType,
                          VerifyReport& report, unsigned workers)
{
    return VerifyFolder(folder, FolderNames(folder), manifest, newFilesOfType, report, workers);
}

VerifyCounts VerifyFolder(const CString& folder, FolderNames names, const ParsedManifest& manifest,
                          std::optional<int> newFilesOfType, VerifyReport& report, unsigned workers)
{
    FolderFiles files(folder, std::move(names));
    return VerifyFiles(files, manifest, newFilesOfType, report, workers);
}
