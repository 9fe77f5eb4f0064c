// A release checked from the path that names it, the one way both front
// ends check one: the manifest read where the path points (a folder's
// filecrc.txt, a release ZIP's, a manifest file, an SFV file, a digest
// list: ReleaseManifest), refused at its first fault, else every listed
// file checked where the release lies (a manifest file's, SFV file's or
// digest list's in the folder that holds it; a digest list's by their
// digests), new files looked for, and the counts; each step told to a
// report as it happens.
#pragma once

#include "release/digest_manifest.h"
#include "release/signed_list.h"
#include "release/sfv_manifest.h"
#include "release/verify.h"
#include "release/verify_problems.h"

#include <functional>
#include <optional>

class ReleaseCheckReport : public VerifyReport {
public:
    // The manifest, the archive or the list cannot be used; also after
    // Begin, when checking the archive's members showed it must be refused
    // whole or reading failed: whatever was found does not stand.
    virtual void Refused(const ManifestProblem& problem) = 0;
    // The list's signature, checked once the list is read and before any
    // file: also when it refuses the list (Refused follows).
    virtual void Signature(const SignatureVerdict& verdict) { (void)verdict; }
    // The manifest is read; the check begins.
    virtual void Begin(const CString& path, const ParsedManifest& manifest) = 0;
    // In Begin's place for an SFV file: the files it lists lie in `folder`;
    // its lines that are no entry and its padded names are told among the
    // entries, in its line order.
    virtual void BeginSfv(const CString& path, const CString& folder, const SfvManifest& list) = 0;
    // In Begin's place for a digest list, as for an SFV file: each entry's
    // digests come just before it (OnEntryDigests). `given` for one file
    // checked against a digest given on the command line (`path` the file):
    // no line of a list to tell.
    virtual void BeginDigests(const CString& path, const CString& folder, const DigestManifest& list, bool given) = 0;
    // The check is done (`counts.stopped`: stopped before its end);
    // `newFilesLooked` when new files were looked for.
    virtual void End(const VerifyCounts& counts, bool newFilesLooked) = 0;
};

enum class CheckOutcome {
    Verified,    // every listed file matches, nothing new, no bad line
    NotVerified, // a file is changed, missing, unreadable or new, or a line bad
    Refused,     // nothing can be said: the report heard why
    Stopped,     // stopped on request before the end
};

// What names the files checked: a release's own manifest (a folder's
// filecrc.txt, a release ZIP's), an SFV file or a digest list.
enum class ListedBy { Release, Sfv, DigestList };

// What a check does beyond the listed files, decided once the manifest is
// read: which files of a kind are looked for that it does not list (none,
// or those of a file kind), and whether a list's files that are not in its
// folder are let be (a release's own manifest ignores that: every file it
// lists must be there).
struct CheckRules {
    std::optional<int> newFiles;
    bool ignoreMissing = false;
};
using CheckRulesFor = std::function<CheckRules(const ParsedManifest& manifest, ListedBy listedBy)>;

// `signature` says where the list's signature lies and which keys count.
CheckOutcome CheckRelease(const CString& path, const CheckRulesFor& rulesFor, unsigned workers, ReleaseCheckReport& report,
                          const SignatureRequest& signature = {});

// The kind of file that every name the manifest lists is selected as: ZIP
// packages when the ZIP rule selects them all, else DLL and EXE modules.
int FileTypeOfNames(const ParsedManifest& manifest);
