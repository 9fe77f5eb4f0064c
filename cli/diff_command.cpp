#include "cli/commands.h"

#include "cli/diff_output.h"
#include "cli/exit_codes.h"
#include "cli/verify_output.h"
#include "release/release_manifest.h"
#include "manifest/manifest_diff.h"

int RunDiff(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    // Only the manifests are read, never the files they list.
    ReleaseManifest before;
    ReleaseManifest after;
    ManifestProblem problem;
    // An SFV side is taken whole or not at all: a line that is no entry
    // could hide a file.
    if (!before.Read(line.folder, true, problem) || !before.EveryLineRead(problem) ||
        !after.Read(line.newSide, true, problem) || !after.EveryLineRead(problem)) {
        if (line.json)
            WriteProblemJson(out, problem);
        else
            err.WriteLine(problem.message);
        return kExitManifestUnusable;
    }
    const ManifestDiff diff = DiffManifests(before.Manifest().entries, after.Manifest().entries);
    if (line.json)
        WriteDiffJson(out, before, after, diff);
    else
        WriteDiffText(out, before, after, diff, line.quiet);
    return diff.counts.AnyDifference() ? kExitDiffers : kExitSuccess;
}
