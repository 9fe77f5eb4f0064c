#include "archive/zip_directory.h"

#include "archive/central_entry.h"
#include "archive/end_records.h"
#include "archive/entry_meaning.h"
#include "archive/member_data.h"
#include "archive/member_name.h"
#include "archive/zip_records.h"
#include "formats/file_names.h"
#include "formats/platform.h"

#include <algorithm>
#include <new>

namespace {

// Large enough for any one directory entry (46 bytes and three fields of up
// to 65,535 bytes) and for the end record with the longest comment.
constexpr size_t kWindowSize = size_t(1) << 20;
constexpr uint64_t kReservedMembers = 1 << 16;

ZipFault ReadEntries(SourceWindow& window, const DirectoryPlace& place, ZipDirectory& directory)
{
    std::vector<ZipMember>& members = directory.members;
    // Room for the count given, up to a point: beyond it the vector grows
    // only as entries are really there.
    members.reserve(static_cast<size_t>(std::min<uint64_t>(place.count, kReservedMembers)));
    const uint64_t end = place.offset + place.size;
    uint64_t at = place.offset;
    for (uint64_t index = 0; index < place.count; ++index) {
        const uint64_t left = end - at;
        const size_t readAhead = static_cast<size_t>(std::min<uint64_t>(left, window.Capacity()));
        if (left == 0) // the count promises more entries than there are
            return ZipFault::ImpossibleCount;
        if (left < zip::central::kSize)
            return ZipFault::BadDirectoryEntry;
        const unsigned char* fixed = window.Bytes(at, zip::central::kSize, readAhead);
        if (zip::Le32(fixed) != zip::central::kSignature)
            return ZipFault::BadDirectoryEntry;
        const size_t length = CentralEntryLength(fixed);
        if (length > left)
            return ZipFault::BadDirectoryEntry;
        members.emplace_back();
        const unsigned char* entry = window.Bytes(at, length, readAhead);
        const ZipFault fault = ReadCentralEntry(entry, length, members.back());
        if (fault != ZipFault::None)
            return fault;
        // Readers cut a name at a NUL, or keep it, or turn such characters
        // into others: each would extract another file.
        ZipMember& member = members.back();
        EntryMeaning meaning;
        if (names::HoldsArchiveControlCharacter(member.storedName) || names::HoldsArchiveControlCharacter(member.name))
            meaning = {ZipFault::InconsistentMember, MemberFault::ControlCharacter, {}};
        else
            meaning = CheckEntryMeaning(entry, member);
        if (meaning.fault != ZipFault::None) {
            directory.memberFault = meaning.memberFault;
            directory.faultMember = member.name;
            directory.faultReading = meaning.reading;
            directory.faultOffset = at;
            return meaning.fault;
        }
        at += length;
    }
    return at == end ? ZipFault::None : ZipFault::ImpossibleCount;
}

// Whether the directory lies, not where the end record says, but as far on
// as the end record lies past the directory's end: data was put in front of
// the archive (copy /b stub.exe + release.zip) and its offsets not moved.
// Reading it would mean guessing every offset, so it is only named.
bool MovedByBytesInFront(SourceWindow& window, const DirectoryPlace& place)
{
    return place.gap > 0 && place.size >= zip::central::kSize &&
           zip::Le32(window.Bytes(place.offset + place.gap, 4)) == zip::central::kSignature;
}

ZipDirectory Read(ByteSource& source)
{
    ZipDirectory directory;
    SourceWindow window(source, kWindowSize);
    const DirectoryPlace place = FindDirectory(window, source.Size());
    directory.fault = place.fault;
    directory.faultOffset = place.faultOffset;
    if (directory.fault == ZipFault::None)
        directory.fault = ReadEntries(window, place, directory);
    if (directory.fault == ZipFault::BadDirectoryEntry && MovedByBytesInFront(window, place))
        directory.fault = ZipFault::BytesInFront;
    // Nothing between the directory and the end records: a reader that finds
    // the directory as "the end records less its size" would read that.
    if (directory.fault == ZipFault::None && place.gap > 0) {
        directory.fault = ZipFault::BytesBeforeEndRecords;
        directory.faultOffset = place.offset + place.size;
    }
    if (directory.fault == ZipFault::None)
        directory.fault = LocateMemberData(window, directory, place.offset, source.Size());
    if (directory.fault != ZipFault::None)
        directory.members = {};
    return directory;
}

} // namespace

ZipDirectory ReadZipDirectory(ByteSource& source)
{
    try {
        return Read(source);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
}
