#include "release/digest_manifest.h"

#include "formats/ansi_decoder.h"
#include "formats/digest_list_reader.h"
#include "formats/published_list.h"
#include "framework/file.h"
#include "manifest/small_file.h"
#include "release/path_units.h"

#include <new>
#include <string_view>

namespace {

constexpr ULONGLONG kDigestListTooLarge = 1ULL << 30;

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

bool IsPublishedDigestList(const CString& path)
{
    constexpr UINT kHead = 4096;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::osAnyLength))
        return false;
    char head[kHead];
    UINT filled = 0;
    try {
        while (filled < kHead) {
            const UINT read = file.Read(head + filled, kHead - filled);
            if (read == 0)
                break;
            filled += read;
        }
        return digests::StartsAsPublishedList(std::string_view(head, filled), sfv::DecodeAnsi);
    } catch (CException* error) {
        error->Delete();
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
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
    const SmallFileRead read = ReadSmallFile(path, kDigestListTooLarge, openError, [&](const unsigned char* bytes, size_t count) {
        list = ParseDigestManifest(bytes, count, fileName);
    });
    if (read == SmallFileRead::TooLarge) {
        list = DigestManifest();
        list.list.tooLarge = true;
    }
    return read != SmallFileRead::Unopened;
}
