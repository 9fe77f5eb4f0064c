#include "release/digest_manifest.h"

#include "formats/ansi_decoder.h"
#include "formats/digest_list_reader.h"
#include "manifest/small_file.h"

#include <new>
#include <string_view>

namespace {

constexpr ULONGLONG kTooLarge = 1ULL << 30;

std::u16string_view Units(const CString& text)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.GetString()), static_cast<size_t>(text.GetLength()));
}

// The last component of a path.
CString FileNameOf(const CString& path)
{
    const std::wstring& text = path.Str();
    const size_t slash = text.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : CString(text.c_str() + slash + 1);
}

} // namespace

std::optional<digests::Algorithm> DigestManifest::Algorithm() const
{
    if (digests.empty())
        return std::nullopt;
    for (const digests::Digest& digest : digests)
        if (digest.algorithm != digests.front().algorithm)
            return std::nullopt;
    return digests.front().algorithm;
}

bool IsDigestListName(const CString& path)
{
    return digests::AlgorithmOfListName(Units(FileNameOf(path))).has_value();
}

DigestManifest ParseDigestManifest(const void* bytes, size_t count, const CString& fileName)
{
    DigestManifest list;
    try {
        digests::ReadResult read = digests::ReadDigestList(std::string_view(static_cast<const char*>(bytes), count),
                                                           Units(fileName), sfv::DecodeAnsi);
        list.list.encoding = read.encoding;
        list.list.badLines = std::move(read.badLines);
        list.list.manifest.entries.reserve(read.entries.size());
        list.list.entryLines.reserve(read.entries.size());
        list.digests.reserve(read.entries.size());
        for (digests::Entry& entry : read.entries) {
            for (char16_t& unit : entry.name)
                if (unit == u'/')
                    unit = u'\\';
            list.list.manifest.entries.push_back(
                {CString(reinterpret_cast<const wchar_t*>(entry.name.data()), entry.name.size()), 0});
            list.list.entryLines.push_back(entry.line);
            list.digests.push_back(entry.digest);
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return list;
}

bool ReadDigestManifest(const CString& path, DigestManifest& list, CFileException& openError)
{
    const CString fileName = FileNameOf(path);
    const SmallFileRead read = ReadSmallFile(path, kTooLarge, openError, [&](const unsigned char* bytes, size_t count) {
        list = ParseDigestManifest(bytes, count, fileName);
    });
    if (read == SmallFileRead::TooLarge) {
        list = DigestManifest();
        list.list.tooLarge = true;
    }
    return read != SmallFileRead::Unopened;
}
