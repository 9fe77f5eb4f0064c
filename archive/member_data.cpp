#include "archive/member_data.h"

#include "archive/zip_records.h"

#include <algorithm>
#include <numeric>

namespace {

using namespace zip;

// How much to read at a local header: the whole window when the next header
// lies within it too (members small and close together), else the header.
size_t ReadAheadFor(uint64_t header, uint64_t nextHeader, size_t capacity)
{
    return nextHeader > header && nextHeader - header <= capacity - local::kSize ? capacity : local::kSize;
}

} // namespace

ZipFault LocateMemberData(SourceWindow& window, std::vector<ZipMember>& members, uint64_t directoryOffset,
                          uint64_t fileSize)
{
    std::vector<size_t> order(members.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&members](size_t a, size_t b) { return members[a].headerOffset < members[b].headerOffset; });

    uint64_t previousEnd = 0; // where the data of the member before ends
    for (size_t index = 0; index < order.size(); ++index) {
        ZipMember& member = members[order[index]];
        const uint64_t header = member.headerOffset;
        if (fileSize < local::kSize || header > fileSize - local::kSize)
            return ZipFault::CutShort;
        if (header < previousEnd || header > directoryOffset || directoryOffset - header < local::kSize)
            return ZipFault::MembersOverlap;
        const uint64_t nextHeader = index + 1 < order.size() ? members[order[index + 1]].headerOffset : header;
        const unsigned char* bytes =
            window.Bytes(header, local::kSize, ReadAheadFor(header, nextHeader, window.Capacity()));
        if (Le32(bytes) != local::kSignature)
            return ZipFault::BadLocalHeader;
        member.dataOffset = header + local::kSize + Le16(bytes + local::kNameLength) + Le16(bytes + local::kExtraLength);
        if (member.dataOffset > fileSize || member.packedSize > fileSize - member.dataOffset)
            return ZipFault::CutShort;
        if (member.dataOffset > directoryOffset || member.packedSize > directoryOffset - member.dataOffset)
            return ZipFault::MembersOverlap;
        previousEnd = member.dataOffset + member.packedSize;
    }
    return ZipFault::None;
}
