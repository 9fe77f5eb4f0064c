#include "cli/commands.h"
#include "cli/verify_output.h"

#include "cli/exit_codes.h"
#include "release/release_manifest.h"
#include "release/verify_problems.h"
#include "release/archive_files.h"
#include "release/verify.h"

#include <utility>

namespace {

// Checks the files an SFV file lists, relative to the folder that holds it:
// a name padded with blanks is taken without them where only that is there.
VerifyCounts VerifySfv(const CommandLine& line, ReleaseManifest& release, VerifyOutput& output)
{
    SfvManifest& list = release.Sfv();
    FolderNames names(release.SfvFolder());
    ResolvePaddedNames(names, list);
    output.BeginSfv(release.Path(), release.SfvFolder(), list);
    VerifyCounts counts =
        VerifyFolder(release.SfvFolder(), std::move(names), list.manifest, line.fileType, output, WorkersFor(line));
    counts.malformed = static_cast<int>(list.badLines.size());
    return counts;
}

// Checks the files the manifest lists where it lies: in its folder, or in
// its folder inside the archive. False, with `problem` set, when checking
// the archive's members shows bytes that no record explains (a stream that
// ends before its packed data): the archive is refused, whatever was found.
bool VerifyRelease(const CommandLine& line, ReleaseManifest& release, VerifyOutput& output, VerifyCounts& counts,
                   ManifestProblem& problem)
{
    if (release.GetKind() == ReleaseManifest::Kind::Folder) {
        counts = VerifyFolder(line.folder, release.Manifest(), line.fileType, output, WorkersFor(line));
        return true;
    }
    if (release.GetKind() == ReleaseManifest::Kind::Sfv) {
        counts = VerifySfv(line, release, output);
        return true;
    }
    ArchiveFiles files(release.Source(), release.Directory(), release.FolderInArchive(), line.folder,
                       [&line] { return OpenArchiveAgain(line.folder); });
    ZipDirectory refusal;
    if (files.CheckUnlistedStreams(release.Manifest(), refusal)) {
        counts = VerifyFiles(files, release.Manifest(), line.fileType, output, WorkersFor(line));
        if (files.ListedStreamsEnded(refusal))
            return true;
    }
    problem = ArchiveProblem(line.folder, refusal);
    return false;
}

} // namespace

int RunVerify(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    ProgressLine progress(err, line.progress.value_or(err.IsConsole()));
    const std::unique_ptr<VerifyOutput> output =
        line.json ? MakeJsonOutput(out, progress) : MakeTextOutput(out, err, progress, line.quiet);
    ReleaseManifest release;
    ManifestProblem problem;
    if (!release.Read(line.folder, false, problem)) {
        output->Refused(problem);
        return kExitManifestUnusable;
    }
    if (release.GetKind() != ReleaseManifest::Kind::Sfv)
        output->Begin(release.Path(), release.Manifest());
    try {
        VerifyCounts counts;
        if (!VerifyRelease(line, release, *output, counts, problem)) {
            progress.Finish();
            output->Refused(problem);
            return kExitManifestUnusable;
        }
        output->End(counts, line.fileType.has_value());
        return counts.AllMatch() ? kExitSuccess : kExitNotVerified;
    } catch (CException* error) {
        progress.Finish();
        const bool archive = release.GetKind() == ReleaseManifest::Kind::Archive;
        output->Refused(ErrorProblem(archive ? line.folder : release.Path(), error));
        error->Delete();
        return kExitManifestUnusable;
    }
}
