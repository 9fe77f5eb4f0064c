#include "release/release_manifest.h"

#include "framework/long_path.h"
#include "release/archive_files.h"
#include "release/sfv_texts.h"
#include "release/verify_problems.h"
#include "res/resource.h"

#include <cwchar>
#include <string>

namespace {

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
    // Anything that cannot be listed as a file is read as a folder: the open
    // of its filecrc.txt then tells what is wrong.
    const bool isFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!isFile)
        return ReadOnDisk(Kind::Folder, path, problem);
    if (EndsWith(path, L".sfv"))
        return ReadList(Kind::Sfv, path, problem);
    if (IsDigestListName(path) || IsPublishedDigestList(path))
        return ReadList(Kind::Digests, path, problem);
    if (manifestFiles && EndsWith(path, L".txt"))
        return ReadOnDisk(Kind::ManifestFile, path, problem);
    return ReadArchive(path, problem, stopRequested);
}

bool ReleaseManifest::ReadOnDisk(Kind kind, const CString& path, ManifestProblem& problem)
{
    m_kind = kind;
    m_path = kind == Kind::Folder ? path + L"\\filecrc.txt" : path;
    try {
        CFileException openError;
        const bool opened = kind == Kind::Folder ? ReadManifestFile(path, m_manifest, openError)
                                                 : ReadManifestAt(path, m_manifest, openError);
        if (!opened) {
            problem = ErrorProblem(m_path, &openError);
            return false;
        }
    } catch (CException* error) {
        problem = ErrorProblem(m_path, error);
        error->Delete();
        return false;
    }
    return Parsed(problem);
}

bool ReleaseManifest::ReadArchive(const CString& archive, ManifestProblem& problem, const StopRequest& stopRequested)
{
    m_kind = Kind::Archive;
    m_path = archive;
    try {
        CFileException openError;
        if (!m_source.Open(archive, &openError)) {
            problem = ErrorProblem(archive, &openError);
            return false;
        }
        // A directory can take long to read (many members, large stored
        // data looked through for signatures): a stop ends it.
        StoppableSource source(m_source, stopRequested);
        m_directory = ReadZipDirectory(source);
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
    } catch (CException* error) {
        problem = ErrorProblem(archive, error);
        error->Delete();
        return false;
    }
    return Parsed(problem);
}

bool ReleaseManifest::ReadList(Kind kind, const CString& path, ManifestProblem& problem)
{
    m_kind = kind;
    m_path = path;
    m_sfvFolder = FolderHolding(path);
    const bool digestList = kind == Kind::Digests;
    try {
        CFileException openError;
        if (!(digestList ? ReadDigestManifest(path, m_digests, openError) : ReadSfvManifest(path, m_sfv, openError))) {
            problem = ErrorProblem(path, &openError);
            return false;
        }
    } catch (CException* error) {
        problem = ErrorProblem(path, error);
        error->Delete();
        return false;
    }
    const SfvManifest& list = digestList ? m_digests.list : m_sfv;
    if (list.tooLarge) {
        problem = TextProblem(path, digestList ? IDS_DIGEST_TOO_LARGE : IDS_SFV_TOO_LARGE, {path});
        return false;
    }
    if (list.manifest.entries.empty()) {
        // Nothing would be verified: the first line that is no entry says
        // why, if there is one.
        problem = list.badLines.empty()
                      ? TextProblem(path, digestList ? IDS_DIGEST_NO_ENTRIES : IDS_SFV_NO_ENTRIES, {path})
                      : BadLineProblem(path, list.badLines.front(), digestList);
        return false;
    }
    return true;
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
