#include "release/sfv_manifest.h"

#include "formats/ansi_decoder.h"
#include "manifest/small_file.h"

#include <new>
#include <string_view>

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "names are UTF-16 on both sides");

constexpr ULONGLONG kSfvTooLarge = 1ULL << 30;

// A name as the system takes it, "/" made "\\".
CString NameText(std::u16string& name)
{
    for (char16_t& unit : name)
        if (unit == u'/')
            unit = u'\\';
    return CString(reinterpret_cast<const wchar_t*>(name.data()), name.size());
}

} // namespace

SfvManifest ParseSfvManifest(const void* bytes, size_t count)
{
    try {
        return SfvManifestOf(sfv::ReadSfv(std::string_view(static_cast<const char*>(bytes), count), sfv::DecodeAnsi));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

SfvManifest SfvManifestOf(sfv::ReadResult read)
{
    SfvManifest list;
    try {
        list.encoding = read.encoding;
        list.badLines = std::move(read.badLines);
        list.manifest.entries.reserve(read.entries.size());
        list.entryLines.reserve(read.entries.size());
        for (sfv::Entry& entry : read.entries) {
            list.manifest.entries.push_back({NameText(entry.name), entry.crc});
            list.entryLines.push_back(entry.line);
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return list;
}

bool ReadSfvManifest(const CString& path, SfvManifest& list, CFileException& openError)
{
    const SmallFileRead read = ReadSmallFile(path, kSfvTooLarge, openError, [&](const unsigned char* bytes, size_t count) {
        list = ParseSfvManifest(bytes, count);
    });
    if (read == SmallFileRead::TooLarge) {
        list = SfvManifest();
        list.tooLarge = true;
    }
    return read != SmallFileRead::Unopened;
}

void ResolvePaddedNames(const FolderNames& names, SfvManifest& list)
{
    if (!names.Known())
        return;
    for (size_t at = 0; at < list.manifest.entries.size(); ++at) {
        CString& name = list.manifest.entries[at].name;
        std::wstring_view trimmed = name.Str();
        while (!trimmed.empty() && (trimmed.back() == L' ' || trimmed.back() == L'\t'))
            trimmed.remove_suffix(1);
        if (trimmed.size() == name.Str().size() || names.Lists(name))
            continue;
        CString used(trimmed.data(), trimmed.size());
        if (!names.Lists(used))
            continue;
        list.padded.push_back({list.entryLines[at], name, used});
        name = used;
    }
}
