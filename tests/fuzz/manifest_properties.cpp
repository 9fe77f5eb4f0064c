#include "manifest_properties.h"

#include "manifest/lines.h"
#include "manifest/manifest_reader.h"
#include "temp_folder.h"

#include <algorithm>

namespace {

bool HasByteOrderMark(const std::string& bytes)
{
    return bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
}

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
    return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())),
                                              b.begin())
                                   .first -
                               a.begin());
}

} // namespace

int LinesOf(const std::string& bytes)
{
    if (!HasByteOrderMark(bytes))
        return 1;
    int lines = 0;
    size_t afterLastEnd = 2;
    for (size_t at = 2; at + 4 <= bytes.size(); at += 2)
        if (bytes.compare(at, 4, std::string("\r\0\n\0", 4)) == 0) {
            ++lines;
            afterLastEnd = at + 4;
            at += 2;
        }
    if (afterLastEnd < bytes.size() || lines == 0)
        ++lines;
    return lines;
}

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
