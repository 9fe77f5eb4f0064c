#include "release/digest_manifest.h"

#include "release/path_units.h"

#include <new>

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

DigestManifest DigestManifestOf(digests::ReadResult read)
{
    DigestManifest list;
    try {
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
