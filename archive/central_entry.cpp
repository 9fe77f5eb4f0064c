#include "archive/central_entry.h"

#include "archive/member_name.h"
#include "archive/zip_records.h"

namespace {

using namespace zip;

// Finds the ZIP64 field of an extra field; false when the extra field's
// blocks run past its end. `found` stays null when there is no ZIP64 field.
bool FindZip64Field(const unsigned char* extra, size_t length, const unsigned char*& found, size_t& foundLength)
{
    found = nullptr;
    foundLength = 0;
    size_t at = 0;
    while (length - at >= kExtraHeaderSize) {
        const uint16_t id = Le16(extra + at);
        const size_t dataLength = Le16(extra + at + 2);
        at += kExtraHeaderSize;
        if (dataLength > length - at)
            return false;
        if (id == kZip64ExtraId && found == nullptr) {
            found = extra + at;
            foundLength = dataLength;
        }
        at += dataLength;
    }
    return true;
}

// Takes the ZIP64 field's next value of `width` bytes into `value`, if the
// field holds one; false when it does not.
bool TakeWide(const unsigned char* field, size_t length, size_t& at, size_t width, uint64_t& value)
{
    if (length - at < width)
        return false;
    value = width == 8 ? Le64(field + at) : Le32(field + at);
    at += width;
    return true;
}

} // namespace

size_t CentralEntryLength(const unsigned char* entry)
{
    return central::kSize + Le16(entry + central::kNameLength) + Le16(entry + central::kExtraLength) +
           Le16(entry + central::kCommentLength);
}

ZipFault ReadCentralEntry(const unsigned char* entry, size_t length, ZipMember& member)
{
    if (length < central::kSize || Le32(entry) != central::kSignature || CentralEntryLength(entry) != length)
        return ZipFault::BadDirectoryEntry;
    const size_t nameLength = Le16(entry + central::kNameLength);
    const unsigned char* extra = entry + central::kSize + nameLength;
    const unsigned char* wide = nullptr;
    size_t wideLength = 0;
    if (nameLength == 0 || !FindZip64Field(extra, Le16(entry + central::kExtraLength), wide, wideLength))
        return ZipFault::BadDirectoryEntry;

    member.flags = Le16(entry + central::kFlags);
    member.method = Le16(entry + central::kMethod);
    member.crc = Le32(entry + central::kCrc);
    member.size = Le32(entry + central::kSize32);
    member.packedSize = Le32(entry + central::kPackedSize);
    member.headerOffset = Le32(entry + central::kHeaderOffset);
    uint64_t diskStart = Le16(entry + central::kDiskStart);
    // The ZIP64 field holds, in this order, only the values whose fields
    // hold the marker.
    size_t at = 0;
    if ((member.size == kMarker32 && !TakeWide(wide, wideLength, at, 8, member.size)) ||
        (member.packedSize == kMarker32 && !TakeWide(wide, wideLength, at, 8, member.packedSize)) ||
        (member.headerOffset == kMarker32 && !TakeWide(wide, wideLength, at, 8, member.headerOffset)) ||
        (diskStart == kMarker16 && !TakeWide(wide, wideLength, at, 4, diskStart)))
        return ZipFault::BadDirectoryEntry;
    if (diskStart != 0)
        return ZipFault::MultiDisk;

    member.encrypted = (member.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0;
    member.name = DecodeMemberName(entry + central::kSize, nameLength, (member.flags & kFlagUtf8) != 0);
    member.directory = !member.name.empty() && member.name.back() == L'/';
    if (member.name.empty())
        return ZipFault::BadDirectoryEntry;
    return ZipFault::None;
}
