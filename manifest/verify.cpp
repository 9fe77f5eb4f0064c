#include "manifest/verify.h"

#include "framework/file.h"
#include "framework/path_buffer.h"
#include "manifest/crc32.h"
#include "manifest/folder_scan.h"

#include <memory>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

struct ReleaseException {
    void operator()(CException* error) const { error->Delete(); }
};

// Whether a file whose checksum came out as 0 is there at all: opened as
// GetFileCrc opens it, so that the same causes stop it.
Verdict DiagnoseZero(const wchar_t* path, uint32_t expected, CFileException& openError)
{
    CFile file;
    if (file.Open(path, CFile::modeRead | CFile::shareCompat, &openError))
        return expected == 0 ? Verdict::Matching : Verdict::Changed;
    if (openError.m_lOsError == ERROR_FILE_NOT_FOUND || openError.m_lOsError == ERROR_PATH_NOT_FOUND)
        return Verdict::Missing;
    return Verdict::Unreadable;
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
    explicit FolderFiles(const CString& folder) : m_folder(folder), m_names(folder) {}

    uint64_t SizeOf(const CString& name) const override { return m_names.SizeOf(name); }

    Verdict Check(const ManifestEntry& entry, uint32_t& actual, CException*& failure,
                  const std::function<void(uint64_t)>&) override
    {
        m_openError.Set(CFileException::none, -1, nullptr);
        const Verdict verdict = CheckEntry(m_folder, m_names, entry, actual, m_openError);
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

Verdict CheckEntry(const CString& folder, const FolderNames& names, const ManifestEntry& entry, uint32_t& actual,
                   CFileException& openError)
{
    actual = 0;
    CPathBuffer path;
    if (!path.Compose(folder, entry.name)) {
        openError.Set(CFileException::badPath, ERROR_FILENAME_EXCED_RANGE, folder + L"\\" + entry.name);
        return Verdict::Unreadable;
    }
    // The system reaches a file by more spellings than the name its folder
    // lists: by its short 8.3 name, and with trailing dots and blanks
    // dropped. A name the folder does not list stands for no file of it.
    if (names.Known() && !names.Lists(entry.name))
        return Verdict::Missing;
    actual = GetFileCrc(folder, entry.name);
    if (actual != 0)
        return actual == entry.checksum ? Verdict::Matching : Verdict::Changed;
    // 0 is also what a missing or locked file gives.
    return DiagnoseZero(path.Get(), entry.checksum, openError);
}

VerifyCounts VerifyFiles(ReleaseFiles& files, const ParsedManifest& manifest, std::optional<int> newFilesOfType,
                         VerifyReport& report)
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
    const std::function<void(uint64_t)> onBytes = [&](uint64_t done) { report.OnBytesChecked(done); };
    for (size_t at = 0; at < manifest.entries.size(); ++at) {
        const ManifestEntry& entry = manifest.entries[at];
        report.OnChecking(entry, sizes[at]);
        uint32_t actual = 0;
        CException* failure = nullptr;
        Verdict verdict = Verdict::Unreadable;
        std::unique_ptr<CException, ReleaseException> raised;
        try {
            verdict = files.Check(entry, actual, failure, onBytes);
        } catch (CException* error) {
            raised.reset(error);
            failure = error;
        }
        Count(verdict, counts);
        report.OnEntry(entry, verdict, actual, verdict == Verdict::Unreadable ? failure : nullptr);
    }
    if (newFilesOfType)
        ReportNewFiles(files, manifest, *newFilesOfType, report, counts);
    return counts;
}

VerifyCounts VerifyFolder(const CString& folder, const ParsedManifest& manifest, std::optional<int> newFilesOfType,
                          VerifyReport& report)
{
    FolderFiles files(folder);
    return VerifyFiles(files, manifest, newFilesOfType, report);
}
