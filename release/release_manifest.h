// The manifest of a release as a command names it, read once: one look at
// what the path names, one read of a file's bytes. A folder's filecrc.txt;
// a file is a release ZIP when it holds a ZIP's records (its manifest found
// inside, at its root or in one top folder), else a list of the kind its
// bytes show (formats/list_reading: a filecrc.txt manifest under any name,
// an SFV file, a digest list), its name deciding only where they show none.
// Read by the strict readers; a manifest that cannot be used is told as a
// problem.
#pragma once

#include "archive/file_source.h"
#include "archive/zip_directory.h"
#include "release/digest_manifest.h"
#include "release/sfv_manifest.h"
#include "release/stop_request.h"
#include "release/verify_problems.h"

#include <memory>
#include <string>
#include <string_view>

// The folder that holds the file at `path`, in full ("." when the system
// cannot tell), and the file's name.
void SplitFilePath(const CString& path, CString& folder, CString& name);

class ReleaseManifest {
public:
    enum class Kind { Folder, Archive, ManifestFile, Sfv, Digests };

    // Reads the manifest that `path` names: a folder's filecrc.txt, or the
    // file as what it is; with `manifestFiles`, a file named "*.txt" whose
    // bytes show no kind is read as a manifest (it tells why it is none).
    // False, with `problem` telling why, when the path names nothing, the
    // file is no kind of list and no ZIP, or the archive or manifest cannot
    // be read or is malformed, or a list has no entry. An archive's records
    // are read asking `stopRequested` before each read: it raises
    // CheckStopped once a stop is requested.
    bool Read(const CString& path, bool manifestFiles, ManifestProblem& problem, const StopRequest& stopRequested = {});

    Kind GetKind() const { return m_kind; }
    // The manifest's own path: inside an archive, the archive's path, a
    // backslash and the member's path.
    const CString& Path() const { return m_path; }
    const ParsedManifest& Manifest() const
    {
        return m_kind == Kind::Sfv ? m_sfv.manifest : m_kind == Kind::Digests ? m_digests.list.manifest : m_manifest;
    }
    // False, with `problem` naming the first, when an SFV file or a digest
    // list has lines that are no entry: for commands that take every line or none.
    bool EveryLineRead(ManifestProblem& problem) const;

    // The folder where the listed files lie: the folder named, or the one
    // that holds a manifest file, an SFV file or a digest list, in full.
    const CString& Folder() const { return m_folder; }
    // An SFV file's entries, lines and encoding.
    SfvManifest& Sfv() { return m_sfv; }
    // A digest list's entries, their digests, lines and encoding.
    DigestManifest& Digests() { return m_digests; }
    const DigestManifest& Digests() const { return m_digests; }

    // An archive's bytes, its directory and the manifest's folder in it.
    FileSource& Source() { return *m_source; }
    const ZipDirectory& Directory() const { return m_directory; }
    const std::wstring& FolderInArchive() const { return m_folderInArchive; }

private:
    bool ReadFolder(const CString& folder, ManifestProblem& problem);
    bool ReadFile(const CString& path, bool manifestFiles, ManifestProblem& problem, const StopRequest& stopRequested);
    // The archive's manifest, its directory read from m_source.
    bool ReadArchive(ManifestProblem& problem, const StopRequest& stopRequested);
    // A list file's bytes as the kind they show.
    bool ReadList(const std::string_view bytes, bool manifestFiles, ManifestProblem& problem);
    // A list too large to be one, or bytes that show no kind: told as what
    // the name says the file is.
    ManifestProblem NoListProblem(bool tooLarge, bool manifestFiles) const;
    // An SFV file or a digest list: a problem when it has no entry.
    bool HasEntries(ManifestProblem& problem) const;
    bool Parsed(ManifestProblem& problem);

    Kind m_kind = Kind::Folder;
    CString m_path;
    CString m_folder;
    ParsedManifest m_manifest;
    std::unique_ptr<FileSource> m_source;
    ZipDirectory m_directory;
    std::wstring m_folderInArchive;
    SfvManifest m_sfv;
    DigestManifest m_digests;
};
