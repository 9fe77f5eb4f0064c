// A manifest ("filecrc.txt"): its bytes parsed (formats/manifest_parser),
// and the entries of an accepted one paired (formats/manifest_pairing), as
// `filecrc diff` pairs them. A refused manifest names a fault on one of its
// lines; an accepted one, written again as generation writes, gives back
// exactly its bytes; paired with itself, or with its names in the other
// case, every line is the same file, paired with its own line.
#include "formats/manifest_pairing.h"
#include "formats/manifest_parser.h"
#include "manifest_line_count.h"
#include "property.h"

#include <cstdint>
#include <string>

namespace {

void AppendUnits(std::string& bytes, const std::wstring& text)
{
    for (wchar_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
}

// The bytes that generation writes for what the parser took.
std::string Rewritten(const ManifestText& manifest)
{
    std::string bytes("\xFF\xFE");
    AppendUnits(bytes, L"Version:" + manifest.version + L"\r\n");
    for (const ManifestTextEntry& entry : manifest.entries)
        AppendUnits(bytes, entry.name + L";" + std::to_wstring(entry.checksum) + L"\r\n");
    AppendUnits(bytes, L"Folder:" + manifest.folder + L"\r\n");
    return bytes;
}

std::wstring OtherCase(std::wstring name)
{
    for (wchar_t& unit : name)
        if ((unit >= L'a' && unit <= L'z') || (unit >= L'A' && unit <= L'Z'))
            unit ^= 0x20;
    return name;
}

// Every line of `after` paired with the same line of `before`, the same.
std::string CheckPairedWithItself(const std::vector<NamedChecksum>& before, const std::vector<NamedChecksum>& after)
{
    const std::vector<EntryPair> pairs = PairEntries(before, after);
    if (pairs.size() != after.size())
        return std::to_string(pairs.size()) + " pairs for " + std::to_string(after.size()) + " lines";
    for (size_t line = 0; line < pairs.size(); ++line)
        if (pairs[line].status != DiffStatus::Same || pairs[line].before != line || pairs[line].after != line)
            return "line " + std::to_string(line) + " paired with line " + std::to_string(pairs[line].before) +
                   ", status " + std::to_string(static_cast<int>(pairs[line].status));
    return {};
}

// Against no entries at all: each line added, or removed, in its order.
std::string CheckPairedWithNothing(const std::vector<NamedChecksum>& entries)
{
    const std::vector<EntryPair> added = PairEntries({}, entries);
    const std::vector<EntryPair> removed = PairEntries(entries, {});
    if (added.size() != entries.size() || removed.size() != entries.size())
        return "paired with nothing, the lines did not come back one each";
    for (size_t line = 0; line < entries.size(); ++line)
        if (added[line].status != DiffStatus::Added || added[line].after != line ||
            removed[line].status != DiffStatus::Removed || removed[line].before != line)
            return "paired with nothing, line " + std::to_string(line) + " was not added or removed in its place";
    return {};
}

std::string CheckPairing(const ManifestText& manifest)
{
    std::vector<std::wstring> otherCase;
    std::vector<NamedChecksum> named, renamed;
    for (const ManifestTextEntry& entry : manifest.entries)
        otherCase.push_back(OtherCase(entry.name));
    for (size_t line = 0; line < manifest.entries.size(); ++line) {
        named.push_back({manifest.entries[line].name, manifest.entries[line].checksum});
        renamed.push_back({otherCase[line], manifest.entries[line].checksum});
    }
    std::string failure = CheckPairedWithItself(named, named);
    if (failure.empty())
        failure = CheckPairedWithItself(named, renamed);
    if (failure.empty())
        failure = CheckPairedWithNothing(named);
    return failure.empty() ? failure : "pairing: " + failure;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ManifestText manifest = ParseManifestText(data, size);
    if (manifest.fault != ManifestFault::None) {
        const int lines = LinesOf(bytes);
        if (manifest.faultLine < 1 || manifest.faultLine > lines)
            RequireHolds("refused with fault " + std::to_string(static_cast<int>(manifest.fault)) + " on line " +
                         std::to_string(manifest.faultLine) + " of an input of " + std::to_string(lines) + " lines");
        return 0;
    }
    if (Rewritten(manifest) != bytes)
        RequireHolds("accepted, but written again it differs");
    RequireHolds(CheckPairing(manifest));
    return 0;
}
