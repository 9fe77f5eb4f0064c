#include "cli/commands.h"

#include "cli/diff_output.h"
#include "release/digest_texts.h"
#include "cli/exit_codes.h"
#include "cli/verify_output.h"
#include "framework/message_text.h"
#include "release/release_manifest.h"
#include "release/verify_problems.h"
#include "manifest/manifest_diff.h"
#include "res/resource.h"

#include <map>
#include <new>
#include <string>

namespace {

// What a side's checksums are: "CRC-32", or its digests' algorithms.
CString ChecksumKindText(const ReleaseManifest& side)
{
    return side.GetKind() == ReleaseManifest::Kind::Digests ? AlgorithmsText(side.Digests()) : CString(L"CRC-32");
}

// Two digest lists of one algorithm, their entries with each digest made a
// number (equal digests, equal numbers), as DiffManifests pairs checksums.
// False, with `problem` set, when the sides hold different kinds of checksum.
bool NumberDigests(const ReleaseManifest& before, const ReleaseManifest& after, std::vector<ManifestEntry>& beforeEntries,
                   std::vector<ManifestEntry>& afterEntries, DigestNumbers& numbers, ManifestProblem& problem)
{
    const bool beforeDigests = before.GetKind() == ReleaseManifest::Kind::Digests;
    const bool afterDigests = after.GetKind() == ReleaseManifest::Kind::Digests;
    const bool oneAlgorithm = beforeDigests && afterDigests && before.Digests().Algorithm() &&
                              before.Digests().Algorithm() == after.Digests().Algorithm();
    if (!oneAlgorithm) {
        const CString text =
            FormatText(IDS_DIFF_ALGORITHMS_DIFFER, {before.Path(), ChecksumKindText(before), after.Path(), ChecksumKindText(after)});
        problem = ManifestProblem{beforeDigests ? after.Path() : before.Path(), 0, text, text};
        return false;
    }
    try {
        std::map<std::string, uint32_t> numberOf;
        const auto number = [&](const ReleaseManifest& side, std::vector<ManifestEntry>& entries) {
            entries = side.Manifest().entries;
            for (size_t at = 0; at < entries.size(); ++at) {
                const digests::Digest& digest = side.Digests().digests[at];
                const auto [found, added] = numberOf.emplace(digests::HexText(digest), static_cast<uint32_t>(numbers.size()));
                if (added)
                    numbers.push_back(digest);
                entries[at].checksum = found->second;
            }
        };
        number(before, beforeEntries);
        number(after, afterEntries);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return true;
}

} // namespace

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
    std::vector<ManifestEntry> beforeEntries;
    std::vector<ManifestEntry> afterEntries;
    DigestNumbers numbers;
    const bool digestLists =
        before.GetKind() == ReleaseManifest::Kind::Digests || after.GetKind() == ReleaseManifest::Kind::Digests;
    if (digestLists && !NumberDigests(before, after, beforeEntries, afterEntries, numbers, problem)) {
        if (line.json)
            WriteProblemJson(out, problem);
        else
            err.WriteLine(problem.message);
        return kExitManifestUnusable;
    }
    const ManifestDiff diff = digestLists ? DiffManifests(beforeEntries, afterEntries)
                                          : DiffManifests(before.Manifest().entries, after.Manifest().entries);
    const DigestNumbers* digests = digestLists ? &numbers : nullptr;
    if (line.json)
        WriteDiffJson(out, before, after, diff, digests);
    else
        WriteDiffText(out, before, after, diff, line.quiet, digests);
    return diff.counts.AnyDifference() ? kExitDiffers : kExitSuccess;
}
