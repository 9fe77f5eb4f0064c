#include "cli/commands.h"
#include "cli/verify_output.h"

#include "cli/exit_codes.h"
#include "framework/long_path.h"
#include "formats/pasted_digest.h"
#include "framework/message_text.h"
#include "release/check_release.h"
#include "release/path_units.h"
#include "release/release_manifest.h"
#include "res/resource.h"

#include <optional>
#include <utility>

namespace {

// filecrc verify FILE --digest TEXT: the one file checked against the digest
// given (in any form a page shows it for pasting), as a list of one line
// would check it; the name a pasted line gives is not the file's.
int VerifyGivenDigest(const CommandLine& line, VerifyOutput& output)
{
    const std::optional<digests::PastedDigest> given = digests::ReadPastedDigest(Units(*line.digest));
    if (!given) {
        output.Refused(TextProblem(line.folder, IDS_CLI_BAD_DIGEST, {*line.digest}));
        return kExitUsage;
    }
    const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(line.folder));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        output.Refused(TextProblem(line.folder, IDS_PATH_NOT_FOUND, {line.folder}));
        return kExitManifestUnusable;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        output.Refused(TextProblem(line.folder, IDS_DIGEST_GIVEN_FOLDER, {line.folder}));
        return kExitManifestUnusable;
    }
    CString folder;
    CString name;
    SplitFilePath(line.folder, folder, name);
    DigestManifest list;
    list.list.manifest.entries.push_back({name, given->isCrc ? given->crc : 0});
    if (!given->isCrc)
        list.digests.push_back(given->digest);
    try {
        // The file is read by the name its folder lists, or not at all.
        std::optional<FolderNames> names;
        ManifestProblem problem;
        if (!ListFolderNames(folder, names, problem)) {
            output.Refused(problem);
            return kExitManifestUnusable;
        }
        output.BeginDigests(line.folder, folder, list, true);
        const VerifyCounts counts =
            given->isCrc ? VerifyFolder(folder, std::move(*names), list.list.manifest, std::nullopt, output, WorkersFor(line))
                : VerifyFolderDigests(folder, std::move(*names), list.list.manifest, list.digests, std::nullopt, output,
                                      WorkersFor(line));
        output.End(counts, false);
        return counts.AllMatch() ? kExitSuccess : kExitNotVerified;
    } catch (CException* error) {
        output.Refused(ErrorProblem(line.folder, error));
        error->Delete();
        return kExitManifestUnusable;
    }
}

} // namespace

int RunVerify(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    ProgressLine progress(err, line.progress.value_or(err.IsConsole()));
    const std::unique_ptr<VerifyOutput> output =
        line.json ? MakeJsonOutput(out, progress) : MakeTextOutput(out, err, progress, line.quiet);
    if (line.digest)
        return VerifyGivenDigest(line, *output);
    // New files only when asked; files not downloaded only for a list, when asked.
    const CheckRulesFor rules = [&line](const ParsedManifest&, ListedBy) {
        return CheckRules{line.fileType, line.ignoreMissing};
    };
    SignatureRequest signature;
    signature.signatureFile = line.signature;
    signature.keyFiles = line.keys;
    signature.required = line.requireSignature;
    switch (CheckRelease(line.folder, rules, WorkersFor(line), *output, signature)) {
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
