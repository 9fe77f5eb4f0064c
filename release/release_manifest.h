// The manifest of a release as a command names it: the filecrc.txt of a
// folder, the one inside a release ZIP (at its root or in one top folder),
// a manifest file named directly where the command takes it, an SFV file
// (a name ending in ".sfv"), the checksum list other tools write, or a
// digest list (SHA256SUMS, app.zip.sha256, release.md5 ...). Read by the
// strict reader; a manifest that cannot be used is told as a problem.
#pragma once

#include "archive/file_source.h"
#include "archive/zip_directory.h"
#include "release/digest_manifest.h"
#include "release/sfv_manifest.h"
#include "release/stop_request.h"
#include "release/verify_problems.h"

#include <string>

// The folder that holds the file at `path`, in full ("." when the system
// cannot tell), and the file's name.
void SplitFilePath(const CString& path, CString& folder, CString& name);

class ReleaseManifest {
public:
    enum class Kind { Folder, Archive, ManifestFile, Sfv, Digests };

    // Reads the manifest that `path` names: a folder's filecrc.txt; a file is
    // a release ZIP, or, with `manifestFiles`, a manifest itself when its name
    // ends in ".txt"; a file whose name ends in ".sfv" is an SFV file, one
    // named as a digest list is one (IsDigestListName), and so is one that
    // begins as a list Windows' own tools save (IsPublishedDigestList). False, with
    // `problem` telling why, when the path names nothing, or the archive or
    // manifest cannot be read or is malformed, or a list has no entry. An
    // archive's records are read asking `stopRequested` before each read:
    // it raises CheckStopped once a stop is requested.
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

    // An SFV file's entries, lines and encoding; the folder of an SFV file
    // or a digest list, in full.
    SfvManifest& Sfv() { return m_sfv; }
    const CString& SfvFolder() const { return m_sfvFolder; }
    // A digest list's entries, their digests, lines and encoding.
    DigestManifest& Digests() { return m_digests; }
    const DigestManifest& Digests() const { return m_digests; }

    // An archive's bytes, its directory and the manifest's folder in it.
    FileSource& Source() { return m_source; }
    const ZipDirectory& Directory() const { return m_directory; }
    const std::wstring& FolderInArchive() const { return m_folderInArchive; }

private:
    // A folder's filecrc.txt, or a manifest file named directly.
    bool ReadOnDisk(Kind kind, const CString& path, ManifestProblem& problem);
    bool ReadArchive(const CString& archive, ManifestProblem& problem, const StopRequest& stopRequested);
    // An SFV file or a digest list: a problem too when it has no entry.
    bool ReadList(Kind kind, const CString& path, ManifestProblem& problem);
    bool Parsed(ManifestProblem& problem);

    Kind m_kind = Kind::Folder;
    CString m_path;
    ParsedManifest m_manifest;
    FileSource m_source;
    ZipDirectory m_directory;
    std::wstring m_folderInArchive;
    SfvManifest m_sfv;
    DigestManifest m_digests;
    CString m_sfvFolder;
};
