#include "archive/extra_fields.h"

#include "archive/zip_records.h"

bool FindExtraBlock(const unsigned char* extra, size_t length, uint16_t id, ExtraBlock& found)
{
    found = ExtraBlock();
    size_t at = 0;
    while (length - at >= zip::kExtraHeaderSize) {
        const uint16_t blockId = zip::Le16(extra + at);
        const size_t dataLength = zip::Le16(extra + at + 2);
        at += zip::kExtraHeaderSize;
        if (dataLength > length - at)
            return false;
        if (blockId == id && found.data == nullptr)
            found = {extra + at, dataLength};
        at += dataLength;
    }
    return true;
}

bool TakeZip64Value(const ExtraBlock& block, size_t& at, size_t width, uint64_t& value)
{
    if (block.data == nullptr || block.length < at || block.length - at < width)
        return false;
    value = width == 8 ? zip::Le64(block.data + at) : zip::Le32(block.data + at);
    at += width;
    return true;
}
