// The names a manifest could list, out of a fuzzer's bytes: read as
// UTF-16LE units and split at LF, those the manifest's parser takes. The
// SFV and digest-list targets write them and read them back.
#pragma once

#include "formats/manifest_parser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::u16string> ManifestNamesOf(const uint8_t* data, size_t size)
{
    std::vector<std::u16string> split(1);
    for (size_t at = 0; at + 1 < size; at += 2) {
        const char16_t unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
        if (unit == u'\n')
            split.emplace_back();
        else
            split.back().push_back(unit);
    }
    std::vector<std::u16string> names;
    for (std::u16string& name : split)
        if (IsSafeEntryName(std::wstring(name.begin(), name.end())))
            names.push_back(std::move(name));
    return names;
}
