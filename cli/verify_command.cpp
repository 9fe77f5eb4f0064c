#include "cli/commands.h"
#include "cli/verify_output.h"

#include "cli/exit_codes.h"
#include "release/check_release.h"

int RunVerify(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    ProgressLine progress(err, line.progress.value_or(err.IsConsole()));
    const std::unique_ptr<VerifyOutput> output =
        line.json ? MakeJsonOutput(out, progress) : MakeTextOutput(out, err, progress, line.quiet);
    const NewFilesRule newFiles = [&line](const ParsedManifest&) { return line.fileType; };
    switch (CheckRelease(line.folder, newFiles, WorkersFor(line), *output)) {
    case CheckOutcome::Verified:
        return kExitSuccess;
    case CheckOutcome::NotVerified:
        return kExitNotVerified;
    case CheckOutcome::Refused:
    case CheckOutcome::Stopped: // nothing stops the console's check
        break;
    }
    return kExitManifestUnusable;
}
