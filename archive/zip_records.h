// The ZIP format's records as this reader uses them: signatures, fixed
// lengths, the offsets of their fields, flag bits and the values that mean
// "see the ZIP64 record". Fields are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zip {

inline uint16_t Le16(const unsigned char* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

inline uint32_t Le32(const unsigned char* at)
{
    return static_cast<uint32_t>(Le16(at)) | static_cast<uint32_t>(Le16(at + 2)) << 16;
}

inline uint64_t Le64(const unsigned char* at)
{
    return static_cast<uint64_t>(Le32(at)) | static_cast<uint64_t>(Le32(at + 4)) << 32;
}

// Local file header: precedes each member's data.
namespace local {
constexpr uint32_t kSignature = 0x04034b50;
constexpr size_t kSize = 30;
constexpr size_t kFlags = 6;
constexpr size_t kMethod = 8;
constexpr size_t kCrc = 14;
constexpr size_t kPackedSize = 18;
constexpr size_t kSize32 = 22;
constexpr size_t kNameLength = 26;
constexpr size_t kExtraLength = 28;
} // namespace local

// Central directory entry: one a member, the directory being their run.
namespace central {
constexpr uint32_t kSignature = 0x02014b50;
constexpr size_t kSize = 46;
constexpr size_t kVersionMadeBy = 4;
constexpr size_t kFlags = 8;
constexpr size_t kMethod = 10;
constexpr size_t kCrc = 16;
constexpr size_t kPackedSize = 20;
constexpr size_t kSize32 = 24;
constexpr size_t kNameLength = 28;
constexpr size_t kExtraLength = 30;
constexpr size_t kCommentLength = 32;
constexpr size_t kDiskStart = 34;
constexpr size_t kHeaderOffset = 42;
} // namespace central

// End of central directory record: the last record, before the comment.
namespace end {
constexpr uint32_t kSignature = 0x06054b50;
constexpr size_t kSize = 22;
constexpr size_t kDisk = 4;
constexpr size_t kDirectoryDisk = 6;
constexpr size_t kDiskEntries = 8;
constexpr size_t kEntries = 10;
constexpr size_t kDirectorySize = 12;
constexpr size_t kDirectoryOffset = 16;
constexpr size_t kCommentLength = 20;
constexpr size_t kLongestComment = 0xFFFF;
} // namespace end

// ZIP64 end of central directory locator: just before the end record.
namespace zip64_locator {
constexpr uint32_t kSignature = 0x07064b50;
constexpr size_t kSize = 20;
constexpr size_t kEndDisk = 4;
constexpr size_t kEndOffset = 8;
constexpr size_t kDiskCount = 16;
} // namespace zip64_locator

// ZIP64 end of central directory record: where the locator points.
namespace zip64_end {
constexpr uint32_t kSignature = 0x06064b50;
constexpr size_t kSize = 56;
constexpr size_t kRecordSize = 4; // the length of what follows this field
constexpr size_t kRecordSizeCounted = 12; // the bytes that field does not count
constexpr size_t kDisk = 16;
constexpr size_t kDirectoryDisk = 20;
constexpr size_t kDiskEntries = 24;
constexpr size_t kEntries = 32;
constexpr size_t kDirectorySize = 40;
constexpr size_t kDirectoryOffset = 48;
} // namespace zip64_end

// Data descriptor: the CRC-32 and sizes after a member's data, the
// signature in front being optional, the sizes 4 or 8 bytes long.
namespace descriptor {
constexpr uint32_t kSignature = 0x08074b50;
} // namespace descriptor

// The extra field that holds the 64-bit values of a central entry.
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr size_t kExtraHeaderSize = 4; // id, then the length of the data

// Values of a 16- or 32-bit field that send the reader to the ZIP64 record.
constexpr uint16_t kMarker16 = 0xFFFF;
constexpr uint32_t kMarker32 = 0xFFFFFFFF;

// General-purpose flag bits.
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
constexpr uint16_t kFlagUtf8 = 0x0800;

// Compression methods this reader inflates.
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kMethodDeflate64 = 9;

} // namespace zip
