#include "cli/commands.h"
#include "cli/verify_output.h"

#include "cli/exit_codes.h"
#include "framework/long_path.h"
#include "framework/message_text.h"
#include "release/check_release.h"
#include "release/release_manifest.h"
#include "res/resource.h"

#include <optional>

namespace {

// A digest given on the command line: blanks left out, its hex digits in
// either case, the algorithm from their count (8 for CRC-32). False when it
// is no digest; `crc` for a CRC-32, else `digest`.
bool ParseGivenDigest(const CString& text, std::optional<uint32_t>& crc, digests::Digest& digest)
{
    std::u16string hex;
    for (wchar_t unit : text.Str())
        if (unit != L' ' && unit != L'\t')
            hex.push_back(static_cast<char16_t>(unit));
    if (hex.size() == 8) {
        uint32_t value = 0;
        for (char16_t unit : hex) {
            const int digit = digests::HexDigitValue(unit);
            if (digit < 0)
                return false;
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        crc = value;
        return true;
    }
    const std::optional<digests::Algorithm> algorithm = digests::AlgorithmOfHexLength(hex.size());
    return algorithm && digests::ParseHexDigest(hex, *algorithm, digest);
}

// filecrc verify FILE --digest HEX: the one file checked against the digest
// given, as a list of one line would check it.
int VerifyGivenDigest(const CommandLine& line, VerifyOutput& output)
{
    std::optional<uint32_t> crc;
    digests::Digest digest;
    if (!ParseGivenDigest(*line.digest, crc, digest)) {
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
    list.list.manifest.entries.push_back({name, crc.value_or(0)});
    if (!crc)
        list.digests.push_back(digest);
    try {
        output.BeginDigests(line.folder, folder, list, true);
        const VerifyCounts counts =
            crc ? VerifyFolder(folder, FolderNames(folder), list.list.manifest, std::nullopt, output, WorkersFor(line))
                : VerifyFolderDigests(folder, FolderNames(folder), list.list.manifest, list.digests, std::nullopt, output,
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
    switch (CheckRelease(line.folder, rules, WorkersFor(line), *output)) {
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
