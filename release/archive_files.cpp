#include "release/archive_files.h"

#include "archive/file_source.h"
#include "archive/zip_records.h"
#include "digest/digest_hasher.h"
#include "release/folder_names.h"
#include "manifest/selection.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

constexpr wchar_t kManifestName[] = L"filecrc.txt";

// Where an extractor writes the member (without a trailing '/').
const std::wstring& PathOf(const ZipMember& member)
{
    return member.paths.empty() ? member.name : member.paths.front();
}

// The member's name within `folder` (already case-folded), when it lies
// directly in it; empty otherwise.
std::wstring NameDirectlyIn(const ZipMember& member, const std::wstring& foldedFolder)
{
    const std::wstring& path = PathOf(member);
    if (member.directory || path.size() <= foldedFolder.size() ||
        CaseFolded(path.substr(0, foldedFolder.size()).c_str()) != foldedFolder)
        return {};
    std::wstring name = path.substr(foldedFolder.size());
    return name.find(L'/') == std::wstring::npos ? name : std::wstring();
}

// "" for a member at the root, "top/" for one in a top folder; false for
// one deeper down.
bool TopFolderOf(const std::wstring& name, std::wstring& folder)
{
    const size_t slash = name.find(L'/');
    if (slash == std::wstring::npos) {
        folder.clear();
        return true;
    }
    if (name.find(L'/', slash + 1) != std::wstring::npos)
        return false;
    folder = name.substr(0, slash + 1);
    return true;
}

} // namespace

ArchiveManifestPlace FindArchiveManifest(const ZipDirectory& directory)
{
    ArchiveManifestPlace place;
    const std::wstring wanted = CaseFolded(kManifestName);
    for (const ZipMember& member : directory.members) {
        std::wstring folder;
        const std::wstring& path = PathOf(member);
        if (member.directory || !TopFolderOf(path, folder) || CaseFolded(path.substr(folder.size()).c_str()) != wanted)
            continue;
        if (place.manifest) {
            place.another = &member;
            break;
        }
        place.manifest = &member;
        place.folder = folder;
    }
    // Another member that some reader writes where the manifest lies.
    if (place.manifest && !place.another) {
        const std::wstring path = CaseFolded(PathOf(*place.manifest).c_str());
        for (const ZipMember& member : directory.members)
            if (&member != place.manifest &&
                std::any_of(member.paths.begin(), member.paths.end(),
                            [&](const std::wstring& other) { return CaseFolded(other.c_str()) == path; })) {
                place.another = &member;
                break;
            }
    }
    return place;
}

void CMemberException::Set(const MemberCheck& check, const ZipMember& member, const CString& archivePath)
{
    m_duplicate = false;
    m_shared = false;
    m_member = &member;
    m_check = check;
    m_method = member.method;
    m_strPath = MemberPath(archivePath, member.name);
}

void CMemberException::SetDuplicate(const ZipMember& member, const CString& archivePath)
{
    Set(MemberCheck(), member, archivePath);
    m_duplicate = true;
}

void CMemberException::SetShared(const ZipMember& member, const CString& archivePath)
{
    Set(MemberCheck(), member, archivePath);
    m_shared = true;
}

RaisedException MemberFailure(const MemberCheck& check, const ZipMember& member, const CString& archivePath)
{
    try {
        RaisedException failure(new CMemberException(true));
        static_cast<CMemberException&>(*failure).Set(check, member, archivePath);
        return failure;
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

bool ReadArchiveManifest(ByteSource& source, const ZipMember& member, const CString& archivePath,
                         ParsedManifest& manifest, CMemberException& failure)
{
    manifest = ParsedManifest();
    if (member.size >= kManifestSizeLimit) {
        manifest.fault = ManifestFault::TooLarge;
        return true;
    }
    std::string bytes;
    MemberCheck check;
    try {
        check = ReadMember(source, member, [&](const unsigned char* piece, size_t count) {
            bytes.append(reinterpret_cast<const char*>(piece), count);
        });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    if (check.state != MemberState::Intact) {
        failure.Set(check, member, archivePath);
        return false;
    }
    manifest = ParseManifest(bytes.data(), bytes.size());
    return true;
}

CString MemberPath(const CString& archivePath, const std::wstring& memberName)
{
    std::wstring path = memberName;
    for (wchar_t& ch : path)
        if (ch == L'/')
            ch = L'\\';
    return archivePath + L"\\" + CString(path.c_str(), path.size());
}

std::unique_ptr<ByteSource> OpenArchiveAgain(const CString& archivePath)
{
    try {
        auto source = std::make_unique<FileSource>();
        CFileException error;
        if (!source->Open(archivePath, &error))
            AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
        return source;
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

ArchiveFiles::ArchiveFiles(ByteSource& source, const ZipDirectory& directory, const std::wstring& folder,
                           const CString& archivePath, ArchiveSourceOpener openAnother)
    : m_source(source), m_archivePath(archivePath), m_directory(directory), m_openAnother(std::move(openAnother))
{
    const std::wstring foldedFolder = CaseFolded(folder.c_str());
    try {
        // Every reading of every member's name, case-folded, and the first
        // member to yield it; two members yielding one path make it shared.
        std::unordered_map<std::wstring, const ZipMember*> yielded;
        std::unordered_map<std::wstring, bool> sharedPaths;
        for (const ZipMember& member : directory.members)
            for (const std::wstring& path : member.paths) {
                std::wstring folded = CaseFolded(path.c_str());
                const auto [at, first] = yielded.emplace(folded, &member);
                if (!first && at->second != &member)
                    sharedPaths[std::move(folded)] = true;
            }
        for (const ZipMember& member : directory.members) {
            std::wstring name = NameDirectlyIn(member, foldedFolder);
            if (name.empty())
                continue;
            std::wstring folded = CaseFolded(name.c_str());
            const bool yieldedByAnother = sharedPaths.count(foldedFolder + folded) != 0;
            const auto [found, first] = m_files.emplace(std::move(folded), Found{&member, false, yieldedByAnother});
            if (!first) { // listed once: as a file of a folder would be
                found->second.shared = true;
                continue;
            }
            m_listed.emplace_back(std::move(name), &member);
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

const ArchiveFiles::Found* ArchiveFiles::Find(const CString& name) const
{
    const auto found = m_files.find(CaseFolded(name));
    return found == m_files.end() ? nullptr : &found->second;
}

uint64_t ArchiveFiles::SizeOf(const CString& name) const
{
    const Found* found = Find(name);
    return found && !found->shared ? found->member->size : 0;
}

bool ArchiveFiles::Prepare(size_t index, const ManifestEntry& entry, ChecksumJob& job, FileVerdict& verdict)
{
    const Found* found = Find(entry.name);
    if (!found) {
        verdict.verdict = Verdict::Missing;
        return false;
    }
    if (found->shared || found->yieldedByAnother) { // carried twice: nothing to read
        verdict.verdict = Verdict::Unreadable;
        verdict.failure = MemberFailure(MemberCheck(), *found->member, m_archivePath);
        auto& failure = static_cast<CMemberException&>(*verdict.failure);
        if (found->shared)
            failure.SetDuplicate(*found->member, m_archivePath);
        else
            failure.SetShared(*found->member, m_archivePath);
        return false;
    }
    const ZipMember* member = found->member;
    job.task = [this, member, index](const std::function<void(uint64_t)>& onBytes) {
        // A digest wanted: of the contents as they come out, kept when the member is intact.
        std::optional<DigestHasher> hasher;
        if (const std::optional<digests::Algorithm> algorithm = DigestWanted(index))
            hasher.emplace(*algorithm);
        const MemberCheck check =
            CheckThroughOwnSource(*member, onBytes, hasher ? ContentsSink([&](const unsigned char* bytes, size_t count) {
                hasher->Update(bytes, count);
            })
                                                           : ContentsSink());
        if (check.state != MemberState::Intact)
            throw MemberFailure(check, *member, m_archivePath).release();
        if (hasher)
            KeepDigest(index, hasher->Finish());
        return check.crc;
    };
    return true;
}

MemberCheck ArchiveFiles::CheckThroughOwnSource(const ZipMember& member, const std::function<void(uint64_t)>& onBytes,
                                                const ContentsSink& sink)
{
    if (!m_openAnother)
        return CheckMember(m_source, member, onBytes, sink);
    std::unique_ptr<ByteSource> source;
    {
        const std::lock_guard<std::mutex> hold(m_sourcesLock);
        if (!m_spareSources.empty()) {
            source = std::move(m_spareSources.back());
            m_spareSources.pop_back();
        }
    }
    if (!source)
        source = m_openAnother();
    const MemberCheck check = CheckMember(*source, member, onBytes, sink);
    try {
        const std::lock_guard<std::mutex> hold(m_sourcesLock);
        m_spareSources.push_back(std::move(source));
    } catch (const std::bad_alloc&) {
        // Not kept for the next check: it closes here.
    }
    return check;
}

FileVerdict ArchiveFiles::Judge(size_t, const ManifestEntry& entry, ChecksumResult result)
{
    const auto* failure = dynamic_cast<const CMemberException*>(result.failure.get());
    if (failure && m_refusal.fault == ZipFault::None)
        NoteEndedEarly(failure->m_check, *failure->m_member, m_refusal);
    return VerdictOfReading(entry, std::move(result));
}

void ArchiveFiles::NoteEndedEarly(const MemberCheck& check, const ZipMember& member, ZipDirectory& refusal) const
{
    if (check.damage != DamageKind::EndsEarly)
        return;
    refusal.fault = ZipFault::StreamEndsEarly;
    refusal.faultMember = member.name;
    refusal.faultOffset = member.dataOffset + check.packedUsed;
}

bool ArchiveFiles::CheckUnlistedStreams(const ParsedManifest& manifest, ZipDirectory& refusal,
                                        const StopRequest& stopRequested)
{
    std::vector<bool> checked(m_directory.members.size(), false);
    for (const ManifestEntry& entry : manifest.entries) {
        const Found* found = Find(entry.name);
        if (found && !found->shared && !found->yieldedByAnother)
            checked[static_cast<size_t>(found->member - m_directory.members.data())] = true;
    }
    for (size_t index = 0; index < checked.size(); ++index) {
        const ZipMember& member = m_directory.members[index];
        if (checked[index] || member.directory ||
            (member.method != zip::kMethodDeflated && member.method != zip::kMethodDeflate64))
            continue;
        StopIfRequested(stopRequested);
        NoteEndedEarly(CheckMember(m_source, member, [&stopRequested](uint64_t) { StopIfRequested(stopRequested); }),
                       member, refusal);
        if (refusal.fault != ZipFault::None)
            return false;
    }
    return true;
}

bool ArchiveFiles::ListedStreamsEnded(ZipDirectory& refusal) const
{
    if (m_refusal.fault == ZipFault::None)
        return true;
    refusal = m_refusal;
    return false;
}

void ArchiveFiles::ForEachFileOfType(int fileType, const std::function<void(const wchar_t* name)>& visit)
{
    for (const auto& [name, member] : m_listed)
        if (IsSelectedFile(name.c_str(), fileType))
            visit(name.c_str());
}
