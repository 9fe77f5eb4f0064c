#include "cli/commands.h"
#include "cli/verify_output.h"

#include "cli/exit_codes.h"
#include "cli/release_manifest.h"
#include "cli/verify_problems.h"
#include "manifest/archive_files.h"
#include "manifest/verify.h"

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
// its folder inside the archive.
VerifyCounts VerifyRelease(const CommandLine& line, ReleaseManifest& release, VerifyOutput& output)
{
    if (release.GetKind() == ReleaseManifest::Kind::Folder)
        return VerifyFolder(line.folder, release.Manifest(), line.fileType, output, WorkersFor(line));
    if (release.GetKind() == ReleaseManifest::Kind::Sfv)
        return VerifySfv(line, release, output);
    ArchiveFiles files(release.Source(), release.Directory(), release.FolderInArchive(), line.folder);
    return VerifyFiles(files, release.Manifest(), line.fileType, output, WorkersFor(line));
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
        const VerifyCounts counts = VerifyRelease(line, release, *output);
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
