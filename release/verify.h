// Checking a folder against its parsed manifest: every listed file's
// checksum taken afresh and compared, and optionally the selected files that
// the manifest does not list.
#pragma once

#include "framework/exceptions.h"
#include "release/folder_names.h"
#include "manifest/manifest_reader.h"
#include "release/release_files.h"
#include "release/verify_problems.h"

#include <memory>
#include <optional>
#include <vector>

// What a verification reports, one call per finding, as it goes.
class VerifyReport {
public:
    virtual ~VerifyReport() = default;
    // Before the first file: the count of listed files and the bytes of
    // those the folder holds.
    virtual void OnStart(size_t /*files*/, uint64_t /*bytes*/) {}
    // A listed file's check begins; `size` is its listed length (0 when the
    // folder does not list it).
    virtual void OnChecking(const ManifestEntry& /*entry*/, uint64_t /*size*/) {}
    // How much of all the listed files has been read so far, now and then
    // (several are read at once).
    virtual void OnBytesOfAllChecked(uint64_t /*bytes*/) {}
    // For a listed file of a digest list, just before OnEntry: the digest it
    // lists and the one found now (null when the file was not read whole).
    virtual void OnEntryDigests(const digests::Digest& /*expected*/, const digests::Digest* /*found*/) {}
    // `failure` is set for Unreadable only: the open error or what the read raised.
    virtual void OnEntry(const ManifestEntry& entry, Verdict verdict, uint32_t actual, CException* failure) = 0;
    // A selected file of the folder that the manifest does not list.
    virtual void OnNewFile(const wchar_t* name) = 0;
    // In OnEntry's place, when the check lets them be (ListRules): a listed
    // file that the folder does not hold, not downloaded.
    virtual void OnNotDownloaded(const ManifestEntry& /*entry*/) {}
    // Asked now and then, from the verifying thread: true ends the check
    // early (within a second), with the findings so far.
    virtual bool StopRequested() const { return false; }
};

struct VerifyCounts {
    int matching = 0;
    int changed = 0;
    int missing = 0;
    int unreadable = 0;
    int added = 0;
    int malformed = 0; // lines of a checksum list that are no entry
    int notDownloaded = 0; // listed files not in the folder, where a list lets them be (ListRules)
    bool stopped = false; // the check was stopped before its end: it proves nothing

    // Every file checked matches, nothing new, no bad line; and where listed
    // files were let be not downloaded, at least one was checked.
    bool AllMatch() const
    {
        return !stopped && changed == 0 && missing == 0 && unreadable == 0 && added == 0 && malformed == 0 &&
               (notDownloaded == 0 || matching > 0);
    }
};

// How a check through a checksum list (an SFV file, a digest list) differs
// from a release's own manifest, whose every file must be there.
struct ListRules {
    // A listed file that the folder does not hold is not downloaded (one of
    // several a page offers): counted apart, not a failure.
    bool ignoreMissing = false;
    // The list's own name: it, and the checksum lists, sidecars and
    // signatures beside it (.sfv, .sha256, SHA256SUMS, .asc, .sig,
    // .minisig ...), are never new files. Empty for a release's manifest.
    CString listName;
};

// The names `folder` lists, for a check of the files a list names in it
// (VerifyFolder): false, with `problem` telling why, when the folder cannot
// be listed: no file is checked then.
bool ListFolderNames(const CString& folder, std::optional<FolderNames>& names, ManifestProblem& problem);

// Checks every entry in the manifest's order; a file that cannot be read is
// reported Unreadable and the check goes on. With a file kind, then reports
// each file that kind selects and the manifest does not list (names compared
// without regard to case, as the file system does). The files are read by
// `workers` workers at once (0 counts as one), ahead of the report, which
// still follows the manifest's order; each listed file's verdict comes from
// the place's Prepare and Judge, whatever the count.
VerifyCounts VerifyFiles(ReleaseFiles& files, const ParsedManifest& manifest, std::optional<int> newFilesOfType,
                         VerifyReport& report, unsigned workers = 0, const ListRules& rules = {});
// The same over the files of `folder`.
VerifyCounts VerifyFolder(const CString& folder, const ParsedManifest& manifest, std::optional<int> newFilesOfType,
                          VerifyReport& report, unsigned workers = 0);
// The same over the files of `folder` that `names` lists (names that lead
// into subfolders among them).
VerifyCounts VerifyFolder(const CString& folder, FolderNames names, const ParsedManifest& manifest,
                          std::optional<int> newFilesOfType, VerifyReport& report, unsigned workers = 0,
                          const ListRules& rules = {});
// The same, each listed file checked against its digest in `expected` (by
// the manifest's index) rather than its checksum.
VerifyCounts VerifyFolderDigests(const CString& folder, FolderNames names, const ParsedManifest& manifest,
                                 std::vector<digests::Digest> expected, std::optional<int> newFilesOfType,
                                 VerifyReport& report, unsigned workers = 0, const ListRules& rules = {});
// The files of `folder` that `names` lists, as VerifyFolder checks them.
std::unique_ptr<ReleaseFiles> MakeFolderFiles(const CString& folder, FolderNames names);
