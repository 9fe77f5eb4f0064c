#include "release/check_release.h"

#include "manifest/selection.h"
#include "release/archive_files.h"
#include "release/path_units.h"
#include "release/release_manifest.h"

#include <utility>

namespace {

// A list's rules: its own name, and the files it lists let be missing when asked.
ListRules ListRulesOf(const ReleaseManifest& release, const CheckRules& rules)
{
    ListRules list;
    list.ignoreMissing = rules.ignoreMissing;
    list.listName = FileNameOf(release.Path());
    return list;
}

ListedBy ListedByOf(const ReleaseManifest& release)
{
    switch (release.GetKind()) {
    case ReleaseManifest::Kind::Sfv:
        return ListedBy::Sfv;
    case ReleaseManifest::Kind::Digests:
        return ListedBy::DigestList;
    default:
        return ListedBy::Release;
    }
}

// The files an SFV file lists, relative to the folder that holds it: a
// name padded with blanks is taken without them where only that is there.
// False, with `problem` set, when that folder cannot be listed.
bool CheckSfv(ReleaseManifest& release, const CheckRules& rules, unsigned workers, ReleaseCheckReport& report,
              VerifyCounts& counts, ManifestProblem& problem)
{
    SfvManifest& list = release.Sfv();
    std::optional<FolderNames> names;
    if (!ListFolderNames(release.Folder(), names, problem))
        return false;
    ResolvePaddedNames(*names, list);
    report.BeginSfv(release.Path(), release.Folder(), list);
    counts = VerifyFolder(release.Folder(), std::move(*names), list.manifest, rules.newFiles, report, workers,
                          ListRulesOf(release, rules));
    counts.malformed = static_cast<int>(list.badLines.size());
    return true;
}

// The files a digest list lists, relative to the folder that holds it,
// each against its digest.
bool CheckDigestList(ReleaseManifest& release, const CheckRules& rules, unsigned workers, ReleaseCheckReport& report,
                     VerifyCounts& counts, ManifestProblem& problem)
{
    const DigestManifest& list = release.Digests();
    std::optional<FolderNames> names;
    if (!ListFolderNames(release.Folder(), names, problem))
        return false;
    report.BeginDigests(release.Path(), release.Folder(), list, false);
    counts = VerifyFolderDigests(release.Folder(), std::move(*names), list.list.manifest, list.digests,
                                 rules.newFiles, report, workers, ListRulesOf(release, rules));
    counts.malformed = static_cast<int>(list.list.badLines.size());
    return true;
}

// The files the manifest lists where it lies: in its folder, or in its
// folder inside the archive. False, with `problem` set, when the folder
// cannot be listed, or when checking the archive's members shows bytes that
// no record explains (a stream that ends before its packed data): the
// archive is refused, whatever was found.
bool CheckWhereListed(const CString& path, ReleaseManifest& release, const CheckRules& rules, unsigned workers,
                      ReleaseCheckReport& report, const StopRequest& stopRequested, VerifyCounts& counts,
                      ManifestProblem& problem)
{
    const std::optional<int> newFiles = rules.newFiles;
    if (release.GetKind() == ReleaseManifest::Kind::Folder || release.GetKind() == ReleaseManifest::Kind::ManifestFile) {
        std::optional<FolderNames> names;
        if (!ListFolderNames(release.Folder(), names, problem))
            return false;
        counts = VerifyFolder(release.Folder(), std::move(*names), release.Manifest(), newFiles, report, workers);
        return true;
    }
    if (release.GetKind() == ReleaseManifest::Kind::Sfv)
        return CheckSfv(release, rules, workers, report, counts, problem);
    if (release.GetKind() == ReleaseManifest::Kind::Digests)
        return CheckDigestList(release, rules, workers, report, counts, problem);
    ArchiveFiles files(release.Source(), release.Directory(), release.FolderInArchive(), path,
                       [&path] { return OpenArchiveAgain(path); });
    ZipDirectory refusal;
    if (files.CheckUnlistedStreams(release.Manifest(), refusal, stopRequested)) {
        counts = VerifyFiles(files, release.Manifest(), newFiles, report, workers);
        if (counts.stopped || files.ListedStreamsEnded(refusal))
            return true;
    }
    problem = ArchiveProblem(path, refusal);
    return false;
}

// The check, until a stop raises CheckStopped.
CheckOutcome CheckUnlessStopped(const CString& path, const CheckRulesFor& rulesFor, unsigned workers,
                                ReleaseCheckReport& report, const SignatureRequest& signature,
                                const StopRequest& stopRequested)
{
    ReleaseManifest release;
    ManifestProblem problem;
    if (!release.Read(path, false, problem, stopRequested)) {
        report.Refused(problem);
        return CheckOutcome::Refused;
    }
    SignatureVerdict verdict;
    const bool signatureHolds = CheckSignatureOfList(release, path, signature, verdict, problem);
    report.Signature(verdict);
    if (!signatureHolds) {
        report.Refused(problem);
        return CheckOutcome::Refused;
    }
    const ListedBy listedBy = ListedByOf(release);
    CheckRules rules = rulesFor ? rulesFor(release.Manifest(), listedBy) : CheckRules();
    // Every file a release's own manifest lists must be there.
    if (listedBy == ListedBy::Release)
        rules.ignoreMissing = false;
    if (release.GetKind() != ReleaseManifest::Kind::Sfv && release.GetKind() != ReleaseManifest::Kind::Digests)
        report.Begin(release.Path(), release.Manifest());
    try {
        VerifyCounts counts;
        if (!CheckWhereListed(path, release, rules, workers, report, stopRequested, counts, problem)) {
            report.Refused(problem);
            return CheckOutcome::Refused;
        }
        // A check stopped early has not looked for new files.
        report.End(counts, rules.newFiles.has_value() && !counts.stopped);
        if (counts.stopped)
            return CheckOutcome::Stopped;
        return counts.AllMatch() ? CheckOutcome::Verified : CheckOutcome::NotVerified;
    } catch (CException* error) {
        const bool archive = release.GetKind() == ReleaseManifest::Kind::Archive;
        report.Refused(ErrorProblem(archive ? path : release.Path(), error));
        error->Delete();
        return CheckOutcome::Refused;
    }
}

} // namespace

CheckOutcome CheckRelease(const CString& path, const CheckRulesFor& rulesFor, unsigned workers, ReleaseCheckReport& report,
                          const SignatureRequest& signature)
{
    try {
        return CheckUnlessStopped(path, rulesFor, workers, report, signature, [&report] { return report.StopRequested(); });
    } catch (const CheckStopped&) { // in an archive's records or its unlisted members: nothing checked yet
        VerifyCounts counts;
        counts.stopped = true;
        report.End(counts, false);
        return CheckOutcome::Stopped;
    }
}

int FileTypeOfNames(const ParsedManifest& manifest)
{
    for (const ManifestEntry& entry : manifest.entries)
        if (!IsSelectedFile(entry.name, FileTypeZip))
            return FileTypeModules;
    return FileTypeZip;
}
