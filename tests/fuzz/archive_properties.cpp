#include "archive_properties.h"

#include "archive/member_check.h"
#include "archive/memory_source.h"
#include "archive/zip_directory.h"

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

uint64_t FieldValue(const std::string& bytes, uint64_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[static_cast<size_t>(at) + i]);
    return value;
}

// Whether the descriptor after the member's data, in one of its layouts,
// gives its CRC-32 and sizes.
bool DescriptorAgrees(const std::string& bytes, const ZipMember& member)
{
    const uint64_t at = member.dataOffset + member.packedSize;
    for (const bool signature : {true, false})
        for (const size_t width : {4, 8}) {
            const uint64_t begin = at + (signature ? 4 : 0);
            if (begin + 4 + 2 * width > bytes.size() || (signature && FieldValue(bytes, at, 4) != 0x08074b50))
                continue;
            if (FieldValue(bytes, begin, 4) == member.crc && FieldValue(bytes, begin + 4, width) == member.packedSize &&
                FieldValue(bytes, begin + 4 + width, width) == member.size)
                return true;
        }
    return false;
}

// The member's local header, read again here, says what its directory entry
// says: name, flags that change the meaning, method, and CRC-32 and sizes (or
// zeros before a descriptor that gives them; a marker where ZIP64 holds them).
std::string CheckLocalHeader(const std::string& bytes, size_t index, const ZipMember& member)
{
    const uint64_t header = member.headerOffset;
    const size_t nameLength = static_cast<size_t>(FieldValue(bytes, header + 26, 2));
    const bool descriptor = (member.flags & 0x0008) != 0;
    const auto agrees = [&](uint64_t local, uint64_t central, bool wide) {
        return local == central || (descriptor && local == 0) || (wide && local == 0xFFFFFFFF);
    };
    if (FieldValue(bytes, header, 4) != 0x04034b50 || member.dataOffset != header + 30 + nameLength + FieldValue(bytes, header + 28, 2))
        return Describe(index, member) + ": no local header whose lengths lead to its data";
    if (bytes.compare(static_cast<size_t>(header) + 30, nameLength, member.storedName) != 0)
        return Describe(index, member) + ": the local header holds another name";
    for (const unsigned char ch : member.storedName)
        if (ch < 0x20 || ch == 0x7F)
            return Describe(index, member) + ": a control character in its name";
    if ((FieldValue(bytes, header + 6, 2) ^ member.flags) & 0x0849)
        return Describe(index, member) + ": the local header has other flags";
    if (FieldValue(bytes, header + 8, 2) != member.method || !agrees(FieldValue(bytes, header + 14, 4), member.crc, false) ||
        !agrees(FieldValue(bytes, header + 18, 4), member.packedSize, true) || !agrees(FieldValue(bytes, header + 22, 4), member.size, true))
        return Describe(index, member) + ": the local header has another method, CRC-32 or size";
    if (descriptor && !DescriptorAgrees(bytes, member))
        return Describe(index, member) + ": no data descriptor after its data that agrees";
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
        for (size_t index = 0; check.accepted && index < directory.members.size() && check.failure.empty(); ++index)
            check.failure = CheckLocalHeader(bytes, index, directory.members[index]);
        for (size_t index = 0; index < directory.members.size() && check.failure.empty(); ++index)
            check.failure = CheckContents(source, index, directory.members[index]);
    } catch (const ReadOutsideSource&) {
        check.failure = "the reader asked for bytes outside the input";
    } catch (...) { // the only other is the platform's out-of-memory error
        check.failure = "the reader raised an exception";
    }
    if (source.ReadOutside())
        check.failure = "read outside the input (" + check.failure + ")";
    return check;
}
