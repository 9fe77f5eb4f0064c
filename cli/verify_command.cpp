#include "cli/commands.h"
#include "cli/verify_output.h"

#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "release/release_manifest.h"
#include "release/verify_problems.h"
#include "release/archive_files.h"
#include "release/verify.h"
#include "res/resource.h"

#include <utility>

namespace {

// Checks the files a digest list lists, relative to the folder that holds
// it, each against its digest.
VerifyCounts VerifyDigestList(const CommandLine& line, ReleaseManifest& release, VerifyOutput& output)
{
    const DigestManifest& list = release.Digests();
    output.BeginDigests(release.Path(), release.SfvFolder(), list, false);
    VerifyCounts counts = VerifyFolderDigests(release.SfvFolder(), FolderNames(release.SfvFolder()), list.list.manifest,
                                              list.digests, line.fileType, output, WorkersFor(line));
    counts.malformed = static_cast<int>(list.list.badLines.size());
    return counts;
}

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
    const DWORD attributes = ::GetFileAttributesW(line.folder);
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
    if (release.GetKind() == ReleaseManifest::Kind::Digests) {
        counts = VerifyDigestList(line, release, output);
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
    if (line.digest)
        return VerifyGivenDigest(line, *output);
    ReleaseManifest release;
    ManifestProblem problem;
    if (!release.Read(line.folder, false, problem)) {
        output->Refused(problem);
        return kExitManifestUnusable;
    }
    if (release.GetKind() != ReleaseManifest::Kind::Sfv && release.GetKind() != ReleaseManifest::Kind::Digests)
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
