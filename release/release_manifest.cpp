#include "release/release_manifest.h"

#include "formats/ansi_decoder.h"
#include "formats/list_reading.h"
#include "framework/long_path.h"
#include "framework/memory_block.h"
#include "release/archive_files.h"
#include "release/path_units.h"
#include "release/sfv_texts.h"
#include "release/verify_problems.h"
#include "res/resource.h"

#include <cwchar>
#include <new>
#include <string>

namespace {

// No SFV file or digest list is this long.
constexpr uint64_t kListTooLarge = 1ull << 30;

// True when the system reports that nothing is at `path`, of any length.
bool NothingAt(const CString& path, DWORD& attributes)
{
    attributes = ::GetFileAttributesW(ExtendedLengthPath(path));
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return false;
    switch (::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return true;
    default:
        return false;
    }
}

bool EndsWith(const CString& path, const wchar_t* extension)
{
    const int length = path.GetLength();
    return length >= 4 && _wcsicmp(path.GetString() + length - 4, extension) == 0;
}

// The folder that holds the file at `path`, as the path gives it, so that
// the files beside it are named as the user named it: the text before its
// last separator ("C:" for "C:\\a.sfv", to which names are joined with a
// backslash); for a name alone the current folder, "." (of its drive: "C:."
// for "C:a.sfv"); "\\." for a name in the current drive's root.
CString FolderHolding(const CString& path)
{
    const std::wstring& text = path.Str();
    const size_t separator = text.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        const bool drive = text.size() > 1 && text[1] == L':';
        return drive ? CString(text.substr(0, 2) + L".") : CString(L".");
    }
    if (separator == 0)
        return CString(text.substr(0, 1) + L".");
    return CString(text.substr(0, separator));
}

} // namespace

void SplitFilePath(const CString& path, CString& folder, CString& name)
{
    folder = FolderHolding(path);
    const std::wstring& text = path.Str();
    const size_t slash = text.find_last_of(L"\\/:");
    name = slash == std::wstring::npos ? path : CString(text.c_str() + slash + 1);
}

bool ReleaseManifest::Read(const CString& path, bool manifestFiles, ManifestProblem& problem,
                           const StopRequest& stopRequested)
{
    DWORD attributes = 0;
    if (NothingAt(path, attributes)) {
        problem = TextProblem(path, IDS_PATH_NOT_FOUND, {path});
        return false;
    }
    // Anything that cannot be looked at as a file is read as a folder: the
    // open of its filecrc.txt then tells what is wrong.
    const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return isFile ? ReadFile(path, manifestFiles, problem, stopRequested) : ReadFolder(path, problem);
}

bool ReleaseManifest::ReadFolder(const CString& folder, ManifestProblem& problem)
{
    m_kind = Kind::Folder;
    m_folder = folder;
    m_path = folder + L"\\filecrc.txt";
    try {
        FileSource file;
        CFileException openError;
        if (!file.Open(m_path, &openError)) {
            problem = ErrorProblem(m_path, &openError);
            return false;
        }
        if (file.Size() >= kManifestSizeLimit) {
            m_manifest.fault = ManifestFault::TooLarge;
        } else {
            CMemoryBlock bytes(static_cast<size_t>(file.Size()));
            file.ReadAt(0, bytes.Data(), bytes.Size());
            m_manifest = ParseManifest(bytes.Data(), bytes.Size());
        }
    } catch (CException* error) {
        problem = ErrorProblem(m_path, error);
        error->Delete();
        return false;
    }
    return Parsed(problem);
}

bool ReleaseManifest::ReadFile(const CString& path, bool manifestFiles, ManifestProblem& problem,
                               const StopRequest& stopRequested)
{
    m_path = path;
    m_folder = FolderHolding(path);
    try {
        std::unique_ptr<FileSource> file;
        try {
            file = std::make_unique<FileSource>();
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
        CFileException openError;
        if (!file->Open(path, &openError)) {
            problem = ErrorProblem(path, &openError);
            return false;
        }
        // A ZIP's records make it a release ZIP, whatever its name. A
        // directory can take long to read (many members, large stored data
        // looked through for signatures): a stop ends it.
        StoppableSource stoppable(*file, stopRequested);
        m_directory = ReadZipDirectory(stoppable);
        if (m_directory.fault != ZipFault::NotAnArchive) {
            m_source = std::move(file);
            return ReadArchive(problem, stopRequested);
        }
        if (file->Size() >= kListTooLarge) {
            problem = NoListProblem(true, manifestFiles);
            return false;
        }
        CMemoryBlock bytes(static_cast<size_t>(file->Size()));
        file->ReadAt(0, bytes.Data(), bytes.Size());
        file.reset(); // a list is not held open while its files are checked
        return ReadList(std::string_view(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()), manifestFiles,
                        problem);
    } catch (CException* error) {
        problem = ErrorProblem(path, error);
        error->Delete();
        return false;
    }
}

bool ReleaseManifest::ReadArchive(ManifestProblem& problem, const StopRequest& stopRequested)
{
    m_kind = Kind::Archive;
    const CString archive = m_path;
    if (m_directory.fault != ZipFault::None) {
        problem = ArchiveProblem(archive, m_directory);
        return false;
    }
    const ArchiveManifestPlace place = FindArchiveManifest(m_directory);
    if (!place.manifest) {
        problem = TextProblem(archive, IDS_ZIP_NO_MANIFEST, {archive});
        return false;
    }
    m_path = MemberPath(archive, place.manifest->name);
    if (place.another) {
        problem = TextProblem(archive, IDS_ZIP_SEVERAL_MANIFESTS, {archive, m_path, MemberPath(archive, place.another->name)});
        return false;
    }
    m_folderInArchive = place.folder;
    CMemberException failure;
    StoppableSource source(*m_source, stopRequested);
    if (!ReadArchiveManifest(source, *place.manifest, archive, m_manifest, failure)) {
        problem = ErrorProblem(m_path, &failure);
        if (failure.m_check.damage == DamageKind::EndsEarly) { // bytes no record explains: refused whole
            ZipDirectory refusal;
            refusal.fault = ZipFault::StreamEndsEarly;
            refusal.faultMember = place.manifest->name;
            refusal.faultOffset = place.manifest->dataOffset + failure.m_check.packedUsed;
            problem = ArchiveProblem(archive, refusal);
        }
        return false;
    }
    return Parsed(problem);
}

bool ReleaseManifest::ReadList(const std::string_view bytes, bool manifestFiles, ManifestProblem& problem)
{
    lists::ListReading reading;
    try {
        reading = lists::ReadList(bytes, Units(FileNameOf(m_path)), lists::NameRules{manifestFiles}, sfv::DecodeAnsi);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    switch (reading.kind) {
    case lists::Kind::Manifest:
        m_kind = Kind::ManifestFile;
        m_manifest = ManifestOfText(std::move(reading.manifest));
        return Parsed(problem);
    case lists::Kind::Sfv:
        m_kind = Kind::Sfv;
        m_sfv = SfvManifestOf(std::move(reading.sfv));
        return HasEntries(problem);
    case lists::Kind::Digests:
        m_kind = Kind::Digests;
        m_digests = DigestManifestOf(std::move(reading.digests));
        return HasEntries(problem);
    case lists::Kind::None:
        break;
    }
    problem = NoListProblem(false, manifestFiles);
    return false;
}

ManifestProblem ReleaseManifest::NoListProblem(bool tooLarge, bool manifestFiles) const
{
    if (tooLarge) {
        switch (lists::KindOfName(Units(FileNameOf(m_path)), lists::NameRules{manifestFiles})) {
        case lists::Kind::Manifest: {
            ParsedManifest manifest;
            manifest.fault = ManifestFault::TooLarge;
            return FaultProblem(m_path, manifest);
        }
        case lists::Kind::Sfv:
            return TextProblem(m_path, IDS_SFV_TOO_LARGE, {m_path});
        case lists::Kind::Digests:
            return TextProblem(m_path, IDS_DIGEST_TOO_LARGE, {m_path});
        case lists::Kind::None:
            break;
        }
    }
    // Named as a ZIP: it is none, for want of a ZIP's records.
    if (EndsWith(m_path, L".zip"))
        return ArchiveProblem(m_path, m_directory);
    return TextProblem(m_path, IDS_RELEASE_NOT_A_LIST, {m_path});
}

bool ReleaseManifest::HasEntries(ManifestProblem& problem) const
{
    const bool digestList = m_kind == Kind::Digests;
    const SfvManifest& list = digestList ? m_digests.list : m_sfv;
    if (!list.manifest.entries.empty())
        return true;
    // Nothing would be verified: the first line that is no entry says why,
    // if there is one.
    problem = list.badLines.empty()
                  ? TextProblem(m_path, digestList ? IDS_DIGEST_NO_ENTRIES : IDS_SFV_NO_ENTRIES, {m_path})
                  : BadLineProblem(m_path, list.badLines.front(), digestList);
    return false;
}

bool ReleaseManifest::EveryLineRead(ManifestProblem& problem) const
{
    const SfvManifest* list = m_kind == Kind::Sfv ? &m_sfv : m_kind == Kind::Digests ? &m_digests.list : nullptr;
    if (list == nullptr || list->badLines.empty())
        return true;
    problem = BadLineProblem(m_path, list->badLines.front(), m_kind == Kind::Digests);
    return false;
}

bool ReleaseManifest::Parsed(ManifestProblem& problem)
{
    if (m_manifest.fault == ManifestFault::None)
        return true;
    problem = FaultProblem(m_path, m_manifest);
    return false;
}
