#include "archive/member_data.h"

#include "archive/data_descriptor.h"
#include "archive/local_header.h"
#include "archive/signature_scan.h"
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

ZipFault Inconsistent(ZipDirectory& directory, const ZipMember& member, MemberFault fault)
{
    directory.memberFault = fault;
    directory.faultMember = member.name;
    return ZipFault::InconsistentMember;
}

ZipFault At(ZipDirectory& directory, uint64_t offset, ZipFault fault)
{
    directory.faultOffset = offset;
    return fault;
}

// In front of the first record only what the offsets leave there (a
// self-extractor's program), and no local header's signature in it: a
// reader that walks the file from its first byte would take it for a member.
ZipFault CheckBytesInFront(SourceWindow& window, ZipDirectory& directory, uint64_t firstRecord)
{
    const uint64_t found = FindSignature(window, 0, firstRecord, {local::kSignature});
    return found == firstRecord ? ZipFault::None : At(directory, found, ZipFault::LocalHeaderInFront);
}

// A stored member's data with a descriptor after it: a streaming reader
// cannot know where it ends and stops at the first signature of a
// descriptor or a local header, whatever follows; without the descriptor's
// signature it finds no end at all.
ZipFault CheckStoredData(SourceWindow& window, ZipDirectory& directory, const ZipMember& member)
{
    if (member.method != kMethodStored || (member.flags & kFlagDataDescriptor) == 0)
        return ZipFault::None;
    // Only the descriptor's signature ends such data for it (every writer
    // that writes one after stored data writes the signature).
    if (Le32(window.Bytes(member.dataOffset + member.packedSize, 4)) != descriptor::kSignature)
        return Inconsistent(directory, member, MemberFault::StoredDescriptorUnsigned);
    const uint64_t found =
        FindSignature(window, member.dataOffset, member.packedSize, {descriptor::kSignature, local::kSignature});
    if (found == member.packedSize)
        return ZipFault::None;
    directory.faultOffset = member.dataOffset + found;
    return Inconsistent(directory, member, MemberFault::SignatureInStoredData);
}

} // namespace

ZipFault LocateMemberData(SourceWindow& window, ZipDirectory& directory, uint64_t directoryOffset, uint64_t fileSize)
{
    std::vector<ZipMember>& members = directory.members;
    std::vector<size_t> order(members.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&members](size_t a, size_t b) { return members[a].headerOffset < members[b].headerOffset; });

    uint64_t previousEnd = 0; // where the member before ends (its data, or its descriptor)
    // Bytes between two members, told once every member is found well
    // placed: a member placed wrong explains them better.
    ZipFault gap = ZipFault::None;
    uint64_t gapAt = 0;
    for (size_t index = 0; index < order.size(); ++index) {
        ZipMember& member = members[order[index]];
        const uint64_t header = member.headerOffset;
        if (fileSize < local::kSize || header > fileSize - local::kSize)
            return ZipFault::CutShort;
        if (header < previousEnd || header > directoryOffset || directoryOffset - header < local::kSize)
            return ZipFault::MembersOverlap;
        // The members lie back to back: bytes between two are a record to
        // a streaming reader that no directory entry names.
        if (index > 0 && header > previousEnd && gap == ZipFault::None) {
            gap = ZipFault::UnexplainedBytes;
            gapAt = previousEnd;
        }
        const bool last = index + 1 == order.size();
        const uint64_t nextHeader = last ? header : members[order[index + 1]].headerOffset;
        const size_t readAhead = ReadAheadFor(header, nextHeader, window.Capacity());
        const unsigned char* bytes = window.Bytes(header, local::kSize, readAhead);
        if (Le32(bytes) != local::kSignature)
            return ZipFault::BadLocalHeader;
        member.dataOffset = header + local::kSize + Le16(bytes + local::kNameLength) + Le16(bytes + local::kExtraLength);
        if (member.dataOffset > fileSize || member.packedSize > fileSize - member.dataOffset)
            return ZipFault::CutShort;
        if (member.dataOffset > directoryOffset || member.packedSize > directoryOffset - member.dataOffset)
            return ZipFault::MembersOverlap;
        previousEnd = member.dataOffset + member.packedSize;
        // The next record: the data, and a descriptor after it, end before it.
        const uint64_t limit = last ? directoryOffset : std::min(nextHeader, directoryOffset);
        if (limit < previousEnd)
            return ZipFault::MembersOverlap;
        const MemberFault headerFault =
            CompareLocalHeader(window.Bytes(header, static_cast<size_t>(member.dataOffset - header), readAhead), member);
        if (headerFault != MemberFault::None)
            return Inconsistent(directory, member, headerFault);
        if (member.flags & kFlagDataDescriptor) {
            uint64_t length = 0;
            const MemberFault descriptorFault = CheckDataDescriptor(window, member, limit, length);
            if (descriptorFault != MemberFault::None)
                return Inconsistent(directory, member, descriptorFault);
            previousEnd += length;
        }
        const ZipFault stored = CheckStoredData(window, directory, member);
        if (stored != ZipFault::None)
            return stored;
    }
    // ... and the directory right after the last.
    if (gap == ZipFault::None && !order.empty() && previousEnd < directoryOffset) {
        gap = ZipFault::UnexplainedBytes;
        gapAt = previousEnd;
    }
    if (gap != ZipFault::None)
        return At(directory, gapAt, gap);
    return CheckBytesInFront(window, directory, order.empty() ? directoryOffset : members[order.front()].headerOffset);
}
