#include "archive/local_header.h"

#include "archive/extra_meaning.h"
#include "archive/zip_records.h"

#include <cstring>

namespace {

using namespace zip;

constexpr uint16_t kMeaningFlags = kFlagEncrypted | kFlagDataDescriptor | kFlagStrongEncryption | kFlagUtf8;
// A local ZIP64 block holds both sizes, uncompressed first; a short one
// holds only those whose fields hold the marker, in that order.
constexpr size_t kBothSizes = 16;

// Puts the ZIP64 block's values in place of the sizes that hold the marker;
// false when the block does not hold them.
bool TakeWideSizes(const ExtraBlock& wide, uint64_t& size, uint64_t& packedSize)
{
    const bool sizeWide = size == kMarker32;
    const bool packedWide = packedSize == kMarker32;
    if (!sizeWide && !packedWide)
        return true;
    if (wide.data == nullptr) // nothing to take: the marker stays as the value
        return true;
    size_t at = 0;
    if (wide.length >= kBothSizes) {
        size_t packedAt = 8;
        return (!sizeWide || TakeZip64Value(wide, at, 8, size)) &&
               (!packedWide || TakeZip64Value(wide, packedAt, 8, packedSize));
    }
    return (!sizeWide || TakeZip64Value(wide, at, 8, size)) && (!packedWide || TakeZip64Value(wide, at, 8, packedSize));
}

} // namespace

MemberFault CompareLocalHeader(const unsigned char* header, const ZipMember& member)
{
    const size_t nameLength = Le16(header + local::kNameLength);
    const size_t extraLength = Le16(header + local::kExtraLength);
    const uint16_t flags = Le16(header + local::kFlags);
    if (nameLength != member.storedName.size() ||
        std::memcmp(header + local::kSize, member.storedName.data(), nameLength) != 0)
        return MemberFault::LocalName;
    if ((flags & kMeaningFlags) != (member.flags & kMeaningFlags))
        return MemberFault::LocalFlags;
    if (Le16(header + local::kMethod) != member.method)
        return MemberFault::LocalMethod;

    const unsigned char* extra = header + local::kSize + nameLength;
    if (RepeatsExtraId(extra, extraLength))
        return MemberFault::LocalExtraRepeated;
    // A Unicode Path block made for the name renames it for the readers
    // that read it: the same block in both records, or in neither.
    ExtraBlock unicodePath;
    const bool renamed = FindUnicodePath(member.storedName, extra, extraLength, unicodePath);
    if (renamed != !member.unicodePath.empty() ||
        (renamed && (unicodePath.length != member.unicodePath.size() ||
                     std::memcmp(unicodePath.data, member.unicodePath.data(), unicodePath.length) != 0)))
        return MemberFault::UnicodePathApart;

    ExtraBlock wide;
    uint64_t size = Le32(header + local::kSize32);
    uint64_t packedSize = Le32(header + local::kPackedSize);
    if (!FindExtraBlock(extra, extraLength, kZip64ExtraId, wide) ||
        !TakeWideSizes(wide, size, packedSize))
        return MemberFault::LocalExtraMalformed;
    // Before the data a streaming writer does not know these yet: it writes
    // zeros (or, having them, the true values) and the descriptor after.
    const bool descriptor = (member.flags & kFlagDataDescriptor) != 0;
    const auto agrees = [descriptor](uint64_t local, uint64_t central) {
        return local == central || (descriptor && local == 0);
    };
    if (!agrees(Le32(header + local::kCrc), member.crc))
        return MemberFault::LocalCrc;
    if (!agrees(packedSize, member.packedSize))
        return MemberFault::LocalPackedSize;
    if (!agrees(size, member.size))
        return MemberFault::LocalSize;
    return MemberFault::None;
}
