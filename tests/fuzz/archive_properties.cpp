#include "archive_properties.h"

#include "archive/member_check.h"
#include "archive/memory_source.h"
#include "archive/zip_directory.h"
#include "framework/exceptions.h"

#include <algorithm>
#include <numeric>

namespace {

std::string Describe(size_t index, const ZipMember& member)
{
    return "member " + std::to_string(index) + " (header at " + std::to_string(member.headerOffset) + ", data at " +
           std::to_string(member.dataOffset) + ", " + std::to_string(member.packedSize) + " packed, " +
           std::to_string(member.size) + " recorded)";
}

// Every member's local header and data inside the input and clear of each
// other's; empty when that holds.
std::string CheckPlaces(const std::vector<ZipMember>& members, uint64_t size)
{
    std::vector<size_t> order(members.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&members](size_t a, size_t b) { return members[a].headerOffset < members[b].headerOffset; });
    uint64_t previousEnd = 0;
    for (size_t index : order) {
        const ZipMember& member = members[index];
        if (member.headerOffset < previousEnd)
            return Describe(index, member) + " overlaps the member before it";
        if (member.dataOffset < member.headerOffset + 30 || member.dataOffset > size ||
            member.packedSize > size - member.dataOffset)
            return Describe(index, member) + " lies outside the input of " + std::to_string(size) + " bytes";
        previousEnd = member.dataOffset + member.packedSize;
    }
    return {};
}

std::string CheckContents(MemorySource& source, size_t index, const ZipMember& member)
{
    uint64_t reported = 0;
    bool backwards = false;
    const MemberCheck check = CheckMember(source, member, [&](uint64_t bytes) {
        backwards = backwards || bytes <= reported;
        reported = std::max(reported, bytes);
    });
    if (reported > member.size || check.length > member.size)
        return Describe(index, member) + ": " + std::to_string(std::max(reported, check.length)) +
               " bytes taken, more than recorded";
    if (backwards)
        return Describe(index, member) + ": progress went backwards or stood still";
    if (check.state == MemberState::Intact && (check.length != member.size || check.crc != member.crc))
        return Describe(index, member) + ": called intact with another length or CRC-32";
    if (check.state == MemberState::Damaged && check.damage == DamageKind::None)
        return Describe(index, member) + ": damaged without saying how";
    if (member.method == 9) { // our own decoder: what it hands out, not only what it counts
        uint64_t handedOut = 0;
        const MemberCheck read = ReadMember(source, member, [&](const unsigned char*, size_t count) { handedOut += count; });
        if (handedOut > member.size || handedOut != read.length)
            return Describe(index, member) + ": Deflate64 handed out " + std::to_string(handedOut) + " bytes";
        if (read.state != check.state || read.damage != check.damage || read.crc != check.crc)
            return Describe(index, member) + ": Deflate64 read and checked to different verdicts";
    }
    return {};
}

} // namespace

InputCheck CheckArchiveInput(const std::string& bytes, const void* placed)
{
    InputCheck check;
    MemorySource source(placed, bytes.size());
    try {
        const ZipDirectory directory = ReadZipDirectory(source);
        check.accepted = directory.fault == ZipFault::None;
        if (!check.accepted && !directory.members.empty())
            check.failure = "refused with fault " + std::to_string(static_cast<int>(directory.fault)) + " but members kept";
        if (check.accepted)
            check.failure = CheckPlaces(directory.members, bytes.size());
        for (size_t index = 0; index < directory.members.size() && check.failure.empty(); ++index)
            check.failure = CheckContents(source, index, directory.members[index]);
    } catch (CException* error) {
        error->Delete();
        check.failure = "the reader raised an exception";
    }
    if (source.ReadOutside())
        check.failure = "read outside the input (" + check.failure + ")";
    return check;
}
