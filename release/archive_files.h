// A release that travels as a ZIP archive holding its own filecrc.txt: the
// manifest found inside it, and the files of the manifest's folder there.
#pragma once

#include "archive/byte_source.h"
#include "archive/member_check.h"
#include "archive/zip_directory.h"
#include "release/release_files.h"
#include "release/stop_request.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Why an archive member cannot be checked. The display path names the
// member as the archive's path, a backslash and its path inside it.
class CMemberException : public CException {
public:
    // One on the stack is left alone by Delete(); one made with
    // `autoDelete` (MemberFailure) deletes itself.
    explicit CMemberException(bool autoDelete = false) : CException(autoDelete) {}

    // Tells of `member` of the archive `archivePath`, which `check` found unusable.
    void Set(const MemberCheck& check, const ZipMember& member, const CString& archivePath);
    // Tells of a name that more than one member of the folder carries:
    // extractors differ on which copy they keep, so none is checked.
    void SetDuplicate(const ZipMember& member, const CString& archivePath);
    // Tells of a name that another member of the archive yields under some
    // reader's reading of its name: that reader writes the other file there.
    void SetShared(const ZipMember& member, const CString& archivePath);

    bool m_duplicate = false;
    bool m_shared = false;
    const ZipMember* m_member = nullptr; // in its archive's directory
    MemberCheck m_check;
    uint16_t m_method = 0;
    CString m_strPath;
};

// Why `member` of the archive `archivePath` could not be checked, as a
// failure of its own: `check` found it unusable.
RaisedException MemberFailure(const MemberCheck& check, const ZipMember& member, const CString& archivePath);

// Where the archive keeps its manifest: a member "filecrc.txt" at its root
// or inside one top folder, compared without regard to case, where an
// extractor writes it (its first path). Another member that some reader
// writes to the same place is `another`.
struct ArchiveManifestPlace {
    const ZipMember* manifest = nullptr; // null when there is none
    const ZipMember* another = nullptr;  // set when there is more than one
    std::wstring folder;                 // the manifest's folder: "" or "top/"
};
ArchiveManifestPlace FindArchiveManifest(const ZipDirectory& directory);

// The display path of a member: the archive's path, "\" and the member's
// path with its folders separated by backslashes.
CString MemberPath(const CString& archivePath, const std::wstring& memberName);

// Reads the manifest member of the archive `archivePath` and parses it as a
// manifest on disk is parsed. False, with `failure` telling why, when the
// member cannot be read out of the archive.
bool ReadArchiveManifest(ByteSource& source, const ZipMember& member, const CString& archivePath,
                         ParsedManifest& manifest, CMemberException& failure);

// Another source over the same archive, for one member check at a time;
// raises CFileException* when it cannot be had.
using ArchiveSourceOpener = std::function<std::unique_ptr<ByteSource>()>;

// Opens the archive file `archivePath` again, shared for reading as the
// first opening was: on Windows the reads through one synchronous handle are
// served one after another, so each member check running at once reads
// through a handle of its own.
std::unique_ptr<ByteSource> OpenArchiveAgain(const CString& archivePath);

// The files directly in one folder of the archive; nothing in a deeper
// folder, and no directory member, counts as a file.
class ArchiveFiles : public ReleaseFiles {
public:
    // Members are checked through sources that `openAnother` gives, one per
    // check running at once and kept for the next; without it, all through
    // `source` (a source in memory, which several threads may read at once).
    ArchiveFiles(ByteSource& source, const ZipDirectory& directory, const std::wstring& folder, const CString& archivePath,
                 ArchiveSourceOpener openAnother = nullptr);

    // Checks that the deflate and Deflate64 streams of the members that
    // `manifest` does not have checked end where their packed data does
    // (those it has checked are told by their check). False, with
    // `refusal` telling why, when one does not: the bytes after it are a
    // record to a streaming reader, and the archive is refused. Raises
    // CheckStopped once `stopRequested` says so, asked as the contents come
    // out (a member of gigabytes of zeros packs into a few megabytes).
    bool CheckUnlistedStreams(const ParsedManifest& manifest, ZipDirectory& refusal,
                              const StopRequest& stopRequested = {});
    // After the check: false, with `refusal` telling why, when a listed
    // member's stream ended before its packed data did.
    bool ListedStreamsEnded(ZipDirectory& refusal) const;

    uint64_t SizeOf(const CString& name) const override;
    bool Prepare(size_t index, const ManifestEntry& entry, ChecksumJob& job, FileVerdict& verdict) override;
    FileVerdict Judge(size_t index, const ManifestEntry& entry, ChecksumResult result) override;
    // True once a listed member's stream ended before its packed data did.
    bool Refused() const override { return m_refusal.fault != ZipFault::None; }
    void ForEachFileOfType(int fileType, const std::function<void(const wchar_t* name)>& visit) override;

private:
    // A name of the folder: its first member, whether another carries it
    // too, and whether another yields it under some reading of its name.
    struct Found {
        const ZipMember* member;
        bool shared;
        bool yieldedByAnother;
    };
    const Found* Find(const CString& name) const;
    void NoteEndedEarly(const MemberCheck& check, const ZipMember& member, ZipDirectory& refusal) const;
    // Checks `member` through a source of its own while the check runs.
    MemberCheck CheckThroughOwnSource(const ZipMember& member, const std::function<void(uint64_t)>& onBytes,
                                      const ContentsSink& sink);

    ByteSource& m_source;
    CString m_archivePath;
    // The folder's files: their names within it, in the directory's order.
    std::vector<std::pair<std::wstring, const ZipMember*>> m_listed;
    // The same by their name as the file system compares names.
    std::unordered_map<std::wstring, Found> m_files;
    const ZipDirectory& m_directory;
    // The first listed member whose stream ended before its packed data.
    ZipDirectory m_refusal;
    ArchiveSourceOpener m_openAnother;
    std::mutex m_sourcesLock;
    std::vector<std::unique_ptr<ByteSource>> m_spareSources; // opened, no check running on them
};
