#include "archive/central_entry.h"

#include "archive/extra_fields.h"
#include "archive/member_name.h"
#include "archive/zip_records.h"

using namespace zip;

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
    const size_t extraLength = Le16(entry + central::kExtraLength);
    ExtraBlock wide;
    if (nameLength == 0 || !FindExtraBlock(extra, extraLength, kZip64ExtraId, wide))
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
    if ((member.size == kMarker32 && !TakeZip64Value(wide, at, 8, member.size)) ||
        (member.packedSize == kMarker32 && !TakeZip64Value(wide, at, 8, member.packedSize)) ||
        (member.headerOffset == kMarker32 && !TakeZip64Value(wide, at, 8, member.headerOffset)) ||
        (diskStart == kMarker16 && !TakeZip64Value(wide, at, 4, diskStart)))
        return ZipFault::BadDirectoryEntry;
    if (diskStart != 0)
        return ZipFault::MultiDisk;

    member.encrypted = (member.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0;
    member.storedName.assign(reinterpret_cast<const char*>(entry + central::kSize), nameLength);
    member.name = DecodeMemberName(member.storedName, member.flags, Le16(entry + central::kVersionMadeBy), extra,
                                   extraLength);
    member.directory = !member.name.empty() && member.name.back() == L'/';
    if (member.name.empty())
        return ZipFault::BadDirectoryEntry;
    return ZipFault::None;
}
