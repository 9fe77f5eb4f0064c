#include "archive/extra_meaning.h"

#include "archive/zip_records.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr uint16_t kUnicodePathId = 0x7075;
constexpr unsigned char kUnicodePathVersion = 1;

} // namespace

bool RepeatsExtraId(const unsigned char* extra, size_t length)
{
    std::vector<uint16_t> ids;
    for (size_t at = 0; length - at >= zip::kExtraHeaderSize;) {
        const size_t dataLength = zip::Le16(extra + at + 2);
        ids.push_back(zip::Le16(extra + at));
        at += zip::kExtraHeaderSize;
        if (dataLength > length - at)
            break; // malformed: told apart by FindExtraBlock
        at += dataLength;
    }
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
}

bool FindUnicodePath(const std::string& stored, const unsigned char* extra, size_t length, ExtraBlock& found)
{
    ExtraBlock block;
    if (!FindExtraBlock(extra, length, kUnicodePathId, block) || block.data == nullptr ||
        block.length < kUnicodePathName || block.data[0] != kUnicodePathVersion)
        return false;
    const uLong crc = crc32(crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(stored.data()),
                            static_cast<uInt>(stored.size()));
    if (zip::Le32(block.data + 1) != static_cast<uint32_t>(crc))
        return false;
    found = block;
    return true;
}
