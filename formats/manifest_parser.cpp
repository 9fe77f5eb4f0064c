#include "formats/manifest_parser.h"

#include "formats/file_names.h"
#include "formats/platform.h"

#include <new>
#include <string>
#include <string_view>

namespace {

constexpr std::wstring_view kVersionKey = L"Version:";
constexpr std::wstring_view kFolderKey = L"Folder:";
constexpr std::wstring_view kLineEnd = L"\r\n";
// A folder listing reports names of at most this many UTF-16 units.
constexpr size_t kLongestName = 259; // MAX_PATH less its terminating zero

bool StartsWith(std::wstring_view line, std::wstring_view key)
{
    return line.substr(0, key.size()) == key;
}

// The UTF-16LE code units after the byte order mark; an odd last byte is left out.
std::wstring DecodeUnits(const unsigned char* bytes, size_t count)
{
    std::wstring units((count - 2) / 2, L'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<wchar_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
    return units;
}

// "0" to "4294967295": 1 to 10 ASCII digits, written as generation writes
// them, without leading zeros.
bool ParseChecksum(std::wstring_view digits, uint32_t& value)
{
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == L'0'))
        return false;
    uint64_t number = 0;
    for (wchar_t digit : digits) {
        if (digit < L'0' || digit > L'9')
            return false;
        number = number * 10 + static_cast<uint64_t>(digit - L'0');
    }
    if (number > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// A name may hold ";": the checksum is what follows the last one.
ManifestFault ParseEntry(std::wstring_view line, ManifestTextEntry& entry)
{
    const size_t separator = line.rfind(L';');
    if (separator == std::wstring_view::npos)
        return ManifestFault::EntryWithoutSeparator;
    if (!ParseChecksum(line.substr(separator + 1), entry.checksum))
        return ManifestFault::ChecksumInvalid;
    const std::wstring_view name = line.substr(0, separator);
    if (name.empty())
        return ManifestFault::NameEmpty;
    if (name.size() > kLongestName)
        return ManifestFault::NameTooLong;
    if (!IsSafeEntryName(name))
        return ManifestFault::NameUnsafe;
    entry.name = name;
    return ManifestFault::None;
}

void Fail(ManifestText& manifest, ManifestFault fault, int line)
{
    manifest.fault = fault;
    manifest.faultLine = line;
}

int CountLines(std::wstring_view text)
{
    int lines = 1;
    for (size_t at = text.find(kLineEnd); at != std::wstring_view::npos; at = text.find(kLineEnd, at + 2))
        ++lines;
    return lines;
}

void ParseUnits(std::wstring_view text, ManifestText& manifest)
{
    int number = 0;
    bool folderSeen = false;
    for (size_t at = 0; at < text.size();) {
        ++number;
        if (folderSeen)
            return Fail(manifest, ManifestFault::ContentAfterFolderLine, number);
        const size_t end = text.find(kLineEnd, at);
        if (end == std::wstring_view::npos)
            return Fail(manifest, ManifestFault::LineUnterminated, number);
        const std::wstring_view line = text.substr(at, end - at);
        at = end + kLineEnd.size();

        if (number == 1) {
            if (!StartsWith(line, kVersionKey))
                return Fail(manifest, ManifestFault::VersionLineMissing, number);
            manifest.version = line.substr(kVersionKey.size());
            if (manifest.version.empty())
                return Fail(manifest, ManifestFault::VersionEmpty, number);
        } else if (StartsWith(line, kVersionKey)) {
            return Fail(manifest, ManifestFault::VersionLineMisplaced, number);
        } else if (StartsWith(line, kFolderKey)) {
            manifest.folder = line.substr(kFolderKey.size());
            if (manifest.folder.empty())
                return Fail(manifest, ManifestFault::FolderEmpty, number);
            folderSeen = true;
        } else {
            ManifestTextEntry entry;
            const ManifestFault fault = ParseEntry(line, entry);
            if (fault != ManifestFault::None)
                return Fail(manifest, fault, number);
            manifest.entries.push_back(std::move(entry));
        }
    }
    if (number == 0)
        return Fail(manifest, ManifestFault::VersionLineMissing, 1);
    if (!folderSeen) // the manifest ends after this line
        return Fail(manifest, ManifestFault::FolderLineMissing, number);
}

} // namespace

bool IsSafeEntryName(std::wstring_view text)
{
    return names::CheckFileName(text) == names::NameFault::None;
}

ManifestText ParseManifestText(const void* bytes, size_t count)
{
    ManifestText manifest;
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (count < 2 || data[0] != 0xFF || data[1] != 0xFE) {
        Fail(manifest, ManifestFault::NoByteOrderMark, 1);
        return manifest;
    }
    try {
        const std::wstring text = DecodeUnits(data, count);
        if (count % 2 != 0)
            Fail(manifest, ManifestFault::OddByteCount, CountLines(text));
        else
            ParseUnits(text, manifest);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
    return manifest;
}
