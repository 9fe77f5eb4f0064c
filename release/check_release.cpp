#include "release/check_release.h"

#include "manifest/selection.h"
#include "release/archive_files.h"
#include "release/release_manifest.h"

#include <utility>

namespace {

// The files an SFV file lists, relative to the folder that holds it: a
// name padded with blanks is taken without them where only that is there.
// False, with `problem` set, when that folder cannot be listed.
bool CheckSfv(ReleaseManifest& release, std::optional<int> newFiles, unsigned workers, ReleaseCheckReport& report,
              VerifyCounts& counts, ManifestProblem& problem)
{
    SfvManifest& list = release.Sfv();
    std::optional<FolderNames> names;
    if (!ListFolderNames(release.SfvFolder(), names, problem))
        return false;
    ResolvePaddedNames(*names, list);
    report.BeginSfv(release.Path(), release.SfvFolder(), list);
    counts = VerifyFolder(release.SfvFolder(), std::move(*names), list.manifest, newFiles, report, workers);
    counts.malformed = static_cast<int>(list.badLines.size());
    return true;
}

// The files a digest list lists, relative to the folder that holds it,
// each against its digest.
bool CheckDigestList(ReleaseManifest& release, std::optional<int> newFiles, unsigned workers, ReleaseCheckReport& report,
                     VerifyCounts& counts, ManifestProblem& problem)
{
    const DigestManifest& list = release.Digests();
    std::optional<FolderNames> names;
    if (!ListFolderNames(release.SfvFolder(), names, problem))
        return false;
    report.BeginDigests(release.Path(), release.SfvFolder(), list, false);
    counts = VerifyFolderDigests(release.SfvFolder(), std::move(*names), list.list.manifest, list.digests, newFiles,
                                 report, workers);
    counts.malformed = static_cast<int>(list.list.badLines.size());
    return true;
}

// The files the manifest lists where it lies: in its folder, or in its
// folder inside the archive. False, with `problem` set, when the folder
// cannot be listed, or when checking the archive's members shows bytes that
// no record explains (a stream that ends before its packed data): the
// archive is refused, whatever was found.
bool CheckWhereListed(const CString& path, ReleaseManifest& release, std::optional<int> newFiles, unsigned workers,
                      ReleaseCheckReport& report, VerifyCounts& counts, ManifestProblem& problem)
{
    if (release.GetKind() == ReleaseManifest::Kind::Folder) {
        std::optional<FolderNames> names;
        if (!ListFolderNames(path, names, problem))
            return false;
        counts = VerifyFolder(path, std::move(*names), release.Manifest(), newFiles, report, workers);
        return true;
    }
    if (release.GetKind() == ReleaseManifest::Kind::Sfv)
        return CheckSfv(release, newFiles, workers, report, counts, problem);
    if (release.GetKind() == ReleaseManifest::Kind::Digests)
        return CheckDigestList(release, newFiles, workers, report, counts, problem);
    ArchiveFiles files(release.Source(), release.Directory(), release.FolderInArchive(), path,
                       [&path] { return OpenArchiveAgain(path); });
    ZipDirectory refusal;
    if (files.CheckUnlistedStreams(release.Manifest(), refusal)) {
        counts = VerifyFiles(files, release.Manifest(), newFiles, report, workers);
        if (counts.stopped || files.ListedStreamsEnded(refusal))
            return true;
    }
    problem = ArchiveProblem(path, refusal);
    return false;
}

} // namespace

CheckOutcome CheckRelease(const CString& path, const NewFilesRule& newFiles, unsigned workers, ReleaseCheckReport& report,
                          const SignatureRequest& signature)
{
    ReleaseManifest release;
    ManifestProblem problem;
    if (!release.Read(path, false, problem)) {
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
    const std::optional<int> fileType = newFiles ? newFiles(release.Manifest()) : std::nullopt;
    if (release.GetKind() != ReleaseManifest::Kind::Sfv && release.GetKind() != ReleaseManifest::Kind::Digests)
        report.Begin(release.Path(), release.Manifest());
    try {
        VerifyCounts counts;
        if (!CheckWhereListed(path, release, fileType, workers, report, counts, problem)) {
            report.Refused(problem);
            return CheckOutcome::Refused;
        }
        // A check stopped early has not looked for new files.
        report.End(counts, fileType.has_value() && !counts.stopped);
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

int FileTypeOfNames(const ParsedManifest& manifest)
{
    for (const ManifestEntry& entry : manifest.entries)
        if (!IsSelectedFile(entry.name, FileTypeZip))
            return FileTypeModules;
    return FileTypeZip;
}
