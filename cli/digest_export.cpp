// filecrc export SIDE OUT.sha256 (SHA256SUMS, OUT.sha512, SHA512SUMS): a
// digest list made by reading the files. A stamped side's files (a folder's
// filecrc.txt, a release ZIP's) are read once, each for its CRC-32 and its
// digest together: a file whose CRC-32 is no longer the manifest's gets no
// digest, and nothing is written, so a published digest is always of the
// bytes that were stamped. With --type, the files the type selects in a
// folder that has no manifest yet.
#include "cli/digest_export.h"
#include "cli/list_output.h"

#include "release/digest_texts.h"
#include "release/path_units.h"
#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "release/release_manifest.h"
#include "release/verify_problems.h"
#include "formats/digest_list_writer.h"
#include "manifest/folder_scan.h"
#include "release/archive_files.h"
#include "release/verify.h"
#include "res/resource.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The algorithm OUT's name asks for: SHA-256 or SHA-512, the two written.
std::optional<digests::Algorithm> WrittenAlgorithm(const CString& out)
{
    const std::optional<digests::Algorithm> algorithm = digests::AlgorithmOfListName(Units(FileNameOf(out)));
    if (algorithm == digests::Algorithm::Sha256 || algorithm == digests::Algorithm::Sha512)
        return algorithm;
    return std::nullopt;
}

// Hears each file's verdict as it is read: a file that is not as the side
// says (changed, gone, unreadable) is told on standard error, as verify
// tells it, and counted. Without a manifest, a file read at all will do.
class ExportReport : public VerifyReport {
public:
    ExportReport(ConsoleWriter& err, bool stamped) : m_err(err), m_stamped(stamped) {}

    void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) override
    {
        const bool read = verdict == Verdict::Matching || (!m_stamped && verdict == Verdict::Changed);
        accepted.push_back(read);
        if (read)
            return;
        ++refused;
        switch (verdict) {
        case Verdict::Changed:
            m_err.WriteLine(FormatText(IDS_VERIFY_CHANGED, {entry.name, NumberText(entry.checksum), NumberText(actual)}));
            break;
        case Verdict::Missing:
            m_err.WriteLine(FormatText(IDS_VERIFY_MISSING, {entry.name}));
            break;
        case Verdict::Matching:
        case Verdict::Unreadable:
            m_err.WriteLine(FormatText(IDS_VERIFY_UNREADABLE, {entry.name, FailureText(failure)}));
            break;
        }
    }
    void OnNewFile(const wchar_t*) override {}

    unsigned refused = 0;
    std::vector<bool> accepted; // by the manifest's index

private:
    ConsoleWriter& m_err;
    bool m_stamped;
};

// The names a folder lists, for reading its files by them; false, with the
// message, when it cannot be listed to its end.
bool ListNames(const CString& folder, std::optional<FolderNames>& names, CString& message)
{
    ManifestProblem problem;
    if (ListFolderNames(folder, names, problem))
        return true;
    message = problem.message;
    return false;
}

// The files --type selects in `folder`, which must have no manifest: as
// a manifest of their names (no checksums), in the folder's order. A folder
// is taken for one without a manifest only when the system finds no
// filecrc.txt in it; any other failure to look refuses.
bool ListFolderOfType(const CommandLine& line, ParsedManifest& listed, CString& message)
{
    const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(line.folder));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        message = FormatText(IDS_PATH_NOT_FOUND, {line.folder});
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        message = FormatText(IDS_DIGEST_EXPORT_NOT_FOLDER, {line.folder});
        return false;
    }
    const CString manifestPath = line.folder + L"\\filecrc.txt";
    if (::GetFileAttributesW(ExtendedLengthPath(manifestPath)) != INVALID_FILE_ATTRIBUTES) {
        message = FormatText(IDS_DIGEST_EXPORT_STAMPED, {line.folder});
        return false;
    }
    const LONG lookError = static_cast<LONG>(::GetLastError());
    if (lookError != ERROR_FILE_NOT_FOUND && lookError != ERROR_PATH_NOT_FOUND) {
        CFileException failure(CFileException::OsErrorToException(lookError), lookError, manifestPath);
        message = FormatText(IDS_EXPORT_STAMP_UNKNOWN, {line.folder, FailureText(&failure)});
        return false;
    }
    bool complete = false;
    try {
        complete = ForEachSelectedFile(line.folder, *line.fileType, PathReach::AnyLength,
                                       [&](const WIN32_FIND_DATAW& file) { listed.entries.push_back({file.cFileName, 0}); });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    if (!complete) {
        message = FolderNotListedProblem(line.folder, static_cast<LONG>(::GetLastError())).message;
        return false;
    }
    if (listed.entries.empty()) {
        message = FormatText(IDS_DIGEST_EXPORT_NONE_OF_TYPE, {line.folder});
        return false;
    }
    return true;
}

// The list's lines, "/" between folders, or the refusal of a name.
sfv::WriteResult WriteList(const ParsedManifest& manifest, const ReleaseFiles& files, bool tagged,
                           std::vector<std::u16string>& names)
{
    try {
        std::vector<digests::ListEntry> entries;
        names.reserve(manifest.entries.size());
        for (size_t at = 0; at < manifest.entries.size(); ++at) {
            const CString& name = manifest.entries[at].name;
            std::u16string& units = names.emplace_back(Units(name));
            for (char16_t& unit : units)
                if (unit == u'\\')
                    unit = u'/';
            entries.push_back({units, *files.DigestFound(at)});
        }
        return digests::WriteDigestList(entries, tagged);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

} // namespace

int RunDigestExport(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    const std::optional<digests::Algorithm> algorithm = WrittenAlgorithm(line.newSide);
    if (!algorithm) {
        err.WriteLine(FormatText(IDS_CLI_EXPORT_KIND, {line.newSide}));
        err.WriteLine(FormatText(IDS_CLI_SEE_HELP));
        return kExitUsage;
    }
    ReleaseManifest side;
    ParsedManifest listed;
    std::unique_ptr<ReleaseFiles> folderFiles;
    std::unique_ptr<ArchiveFiles> archiveFiles;
    CString sidePath = line.folder;
    if (line.fileType) {
        CString message;
        std::optional<FolderNames> names;
        if (!ListFolderOfType(line, listed, message) || !ListNames(line.folder, names, message)) {
            err.WriteLine(message);
            return kExitManifestUnusable;
        }
        folderFiles = MakeFolderFiles(line.folder, std::move(*names));
    } else {
        ManifestProblem problem;
        if (!side.Read(line.folder, true, problem)) {
            err.WriteLine(problem.message);
            return kExitManifestUnusable;
        }
        sidePath = side.Path();
        if (side.GetKind() != ReleaseManifest::Kind::Folder && side.GetKind() != ReleaseManifest::Kind::Archive) {
            // A manifest file or a list alone names files but holds no bytes to hash.
            err.WriteLine(FormatText(IDS_DIGEST_EXPORT_NO_BYTES, {side.Path()}));
            return kExitManifestUnusable;
        }
        CString refusal;
        if (!ListsFiles(side.Manifest(), side.Path(), line.newSide, refusal)) {
            err.WriteLine(refusal);
            return kExitManifestUnusable;
        }
        if (side.GetKind() == ReleaseManifest::Kind::Folder) {
            std::optional<FolderNames> names;
            if (!ListNames(line.folder, names, refusal)) {
                err.WriteLine(refusal);
                return kExitManifestUnusable;
            }
            folderFiles = MakeFolderFiles(line.folder, std::move(*names));
        } else {
            archiveFiles = std::make_unique<ArchiveFiles>(side.Source(), side.Directory(), side.FolderInArchive(),
                                                          line.folder, [&line] { return OpenArchiveAgain(line.folder); });
        }
    }
    const ParsedManifest& manifest = line.fileType ? listed : side.Manifest();
    ReleaseFiles& files = folderFiles ? *folderFiles : *archiveFiles;
    ExportReport report(err, !line.fileType);
    try {
        files.WantDigests(std::vector<std::optional<digests::Algorithm>>(manifest.entries.size(), algorithm));
        ZipDirectory refusal;
        if (archiveFiles && !archiveFiles->CheckUnlistedStreams(manifest, refusal)) {
            err.WriteLine(ArchiveProblem(line.folder, refusal).message);
            return kExitManifestUnusable;
        }
        VerifyFiles(files, manifest, std::nullopt, report, WorkersFor(line));
        if (archiveFiles && !archiveFiles->ListedStreamsEnded(refusal)) {
            err.WriteLine(ArchiveProblem(line.folder, refusal).message);
            return kExitManifestUnusable;
        }
    } catch (const std::bad_alloc&) {
        err.WriteLine(ErrorProblem(sidePath, CMemoryException::Instance()).message);
        return kExitManifestUnusable;
    } catch (CException* error) {
        err.WriteLine(ErrorProblem(archiveFiles ? line.folder : sidePath, error).message);
        error->Delete();
        return kExitManifestUnusable;
    }
    // A file read without a digest (it could be opened only afterwards) is
    // no file read either.
    const std::vector<bool> accepted = report.accepted;
    for (size_t at = 0; at < accepted.size(); ++at)
        if (accepted[at] && files.DigestFound(at) == nullptr) {
            CFileException unknown(CFileException::genericException, -1, manifest.entries[at].name);
            report.OnEntry(manifest.entries[at], Verdict::Unreadable, 0, &unknown);
        }
    if (report.refused > 0) {
        err.WriteLine(FormatText(IDS_DIGEST_EXPORT_REFUSED, {NumberText(report.refused), line.newSide}));
        return kExitNotVerified;
    }
    std::vector<std::u16string> names;
    const sfv::WriteResult list = WriteList(manifest, files, line.tag, names);
    if (list.refusal != sfv::NameRefusal::None) {
        const CString& name = manifest.entries[list.refusedEntry].name;
        err.WriteLine(FormatText(IDS_DIGEST_NAME_REFUSED, {sidePath, ShownName(name), RefusalText(list)}));
        return kExitManifestUnusable;
    }
    CString failure;
    if (!WriteInPlace(line.newSide, list.bytes, failure)) {
        err.WriteLine(failure);
        return kExitManifestUnusable;
    }
    out.WriteLine(FormatText(IDS_DIGEST_EXPORTED, {NumberText(manifest.entries.size()), AlgorithmText(*algorithm), line.newSide}));
    return kExitSuccess;
}
