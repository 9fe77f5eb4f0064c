/*
 * Parses the placed copy and holds the result to one of two tests: a refusal must name a line that
 * LinesOf finds in the bytes, and an acceptance must survive being rebuilt from the parsed
 * version, entries and folder.
 */
#include "manifest_properties.h"

#include "manifest/lines.h"
#include "manifest/manifest_reader.h"
#include "temp_folder.h"

#include <algorithm>

namespace {

// The bytes that generation writes for what the reader took from a manifest.
std::string Rewritten(const ParsedManifest& manifest)
{
    CString text = VersionLine(manifest.version);
    for (const ManifestEntry& entry : manifest.entries)
        text += EntryLine(entry.name, entry.checksum);
    text += FolderLine(manifest.folder);
    return "\xFF\xFE" + Utf16Bytes(text.Str());
}

size_t FirstDifference(const std::string& a, const std::string& b)
{
    // Only the shorter length is compared, because this form of mismatch does not check for the
    // end of b. When one text begins the other, the result is that length: "abc" and "abcde" give
    // 3.
    return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())),
                                              b.begin())
                                   .first -
                               a.begin());
}

} // namespace

InputCheck CheckManifestInput(const std::string& bytes, const void* placed)
{
    const ParsedManifest manifest = ParseManifest(placed, bytes.size());
    InputCheck check;
    check.accepted = manifest.fault == ManifestFault::None;
    if (!check.accepted) {
        const int lines = LinesOf(bytes);
        if (manifest.faultLine < 1 || manifest.faultLine > lines)
            check.failure = "refused with fault " + std::to_string(static_cast<int>(manifest.fault)) + " on line " +
                            std::to_string(manifest.faultLine) + " of an input of " + std::to_string(lines) + " lines";
        return check;
    }
    const std::string again = Rewritten(manifest);
    if (again != bytes)
        check.failure = "accepted, but written again it differs from byte " +
                        std::to_string(FirstDifference(again, bytes)) + " on (" + std::to_string(bytes.size()) +
                        " bytes read, " + std::to_string(again.size()) + " written)";
    return check;
}
