#include "archive/end_records.h"

#include "archive/zip_records.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace zip;

struct EndRecord {
    ZipFault fault = ZipFault::None;
    uint64_t faultOffset = 0;
    uint64_t at = 0; // where the record begins
    unsigned char bytes[end::kSize] = {};
};

bool BeginsWithLocalHeader(SourceWindow& window, uint64_t fileSize)
{
    return fileSize >= 4 && Le32(window.Bytes(0, 4)) == local::kSignature;
}

// The last end record whose comment reaches to the end of the file, or to
// zero bytes that reach there (bsdtar pads what it writes to a pipe to whole
// blocks). Otherwise the last whole record tells what is wrong: its comment
// running past the end, of an archive cut short; ending before non-zero
// bytes, of data after the archive. Without a whole record, a signature too close to the
// end for one, or a file that begins as a ZIP, tells of an archive cut short.
EndRecord FindEndRecord(SourceWindow& window, uint64_t fileSize)
{
    EndRecord record;
    const size_t tailLength = static_cast<size_t>(std::min<uint64_t>(fileSize, end::kSize + end::kLongestComment));
    const uint64_t tailStart = fileSize - tailLength;
    const unsigned char* tail = window.Bytes(tailStart, tailLength, tailLength);
    bool cut = false;
    ZipFault wholeRecordFault = ZipFault::None;
    size_t padding = tailLength; // where the zero bytes at the end begin
    while (padding > 0 && tail[padding - 1] == 0)
        --padding;
    for (size_t at = tailLength >= 4 ? tailLength - 4 + 1 : 0; at-- > 0;) {
        if (Le32(tail + at) != end::kSignature)
            continue;
        if (tailLength - at < end::kSize) {
            cut = true;
            continue;
        }
        const size_t recordEnd = at + end::kSize + Le16(tail + at + end::kCommentLength);
        if (recordEnd <= tailLength && recordEnd >= padding) {
            record.at = tailStart + at;
            std::memcpy(record.bytes, tail + at, end::kSize);
            // Another signature in its fields or its comment is another end
            // record to a reader that takes the last signature it meets; an
            // earlier record whose comment reaches the end as well holds
            // this one in its comment, and is the end record to a reader
            // that checks the directory it points to.
            for (size_t later = at + 1; later + 4 <= recordEnd; ++later)
                if (Le32(tail + later) == end::kSignature) {
                    record.fault = ZipFault::EndRecordInComment;
                    record.faultOffset = tailStart + later;
                    return record;
                }
            for (size_t earlier = at; earlier-- > 0;) {
                if (Le32(tail + earlier) != end::kSignature)
                    continue;
                const size_t earlierEnd = earlier + end::kSize + Le16(tail + earlier + end::kCommentLength);
                if (earlierEnd <= tailLength && earlierEnd >= padding) {
                    record.fault = ZipFault::EndRecordInComment;
                    record.faultOffset = record.at;
                    return record;
                }
            }
            return record;
        }
        if (wholeRecordFault == ZipFault::None)
            wholeRecordFault = recordEnd > tailLength ? ZipFault::CutShort : ZipFault::DataAfterArchive;
    }
    if (wholeRecordFault != ZipFault::None)
        record.fault = wholeRecordFault;
    else
        record.fault = cut || BeginsWithLocalHeader(window, fileSize) ? ZipFault::CutShort : ZipFault::NotAnArchive;
    return record;
}

// The values of the end record in their 64-bit form.
struct EndValues {
    uint64_t disk = 0;
    uint64_t directoryDisk = 0;
    uint64_t diskEntries = 0;
    uint64_t entries = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
};

EndValues ValuesOf(const unsigned char* record)
{
    return {Le16(record + end::kDisk),        Le16(record + end::kDirectoryDisk),
            Le16(record + end::kDiskEntries), Le16(record + end::kEntries),
            Le32(record + end::kDirectorySize), Le32(record + end::kDirectoryOffset)};
}

// A 16- or 32-bit value of the end record agrees with the ZIP64 one when it
// is the same or the marker that sends the reader there.
bool Agrees(uint64_t narrow, uint64_t marker, uint64_t wide)
{
    return narrow == marker || narrow == wide;
}

// Reads the ZIP64 end record that the locator before the end record points
// to, into `values`; returns where it begins (the directory must end there).
ZipFault ReadZip64End(SourceWindow& window, const EndRecord& record, EndValues& values, uint64_t& recordsStart,
                      uint64_t& faultOffset)
{
    const uint64_t locatorAt = record.at - zip64_locator::kSize;
    unsigned char locator[zip64_locator::kSize];
    std::memcpy(locator, window.Bytes(locatorAt, zip64_locator::kSize), sizeof locator);
    // Writers give the count of disks as 1; a few give 0.
    if (Le32(locator + zip64_locator::kEndDisk) != 0 || Le32(locator + zip64_locator::kDiskCount) > 1)
        return ZipFault::MultiDisk;
    const uint64_t at = Le64(locator + zip64_locator::kEndOffset);
    if (locatorAt < zip64_end::kSize || at > locatorAt - zip64_end::kSize)
        return ZipFault::BadZip64Records;
    const unsigned char* wide = window.Bytes(at, zip64_end::kSize);
    if (Le32(wide) != zip64_end::kSignature)
        return ZipFault::BadZip64Records;
    if (at != locatorAt - zip64_end::kSize) {
        faultOffset = at;
        return ZipFault::Zip64EndApart;
    }
    if (Le64(wide + zip64_end::kRecordSize) != zip64_end::kSize - zip64_end::kRecordSizeCounted)
        return ZipFault::BadZip64Records;
    const EndValues narrow = values;
    values = {Le32(wide + zip64_end::kDisk),        Le32(wide + zip64_end::kDirectoryDisk),
              Le64(wide + zip64_end::kDiskEntries), Le64(wide + zip64_end::kEntries),
              Le64(wide + zip64_end::kDirectorySize), Le64(wide + zip64_end::kDirectoryOffset)};
    if (!Agrees(narrow.disk, kMarker16, values.disk) || !Agrees(narrow.directoryDisk, kMarker16, values.directoryDisk) ||
        !Agrees(narrow.diskEntries, kMarker16, values.diskEntries) || !Agrees(narrow.entries, kMarker16, values.entries) ||
        !Agrees(narrow.directorySize, kMarker32, values.directorySize) ||
        !Agrees(narrow.directoryOffset, kMarker32, values.directoryOffset))
        return ZipFault::BadZip64Records;
    recordsStart = at;
    return ZipFault::None;
}

bool HasZip64Locator(SourceWindow& window, const EndRecord& record)
{
    return record.at >= zip64_locator::kSize &&
           Le32(window.Bytes(record.at - zip64_locator::kSize, 4)) == zip64_locator::kSignature;
}

} // namespace

DirectoryPlace FindDirectory(SourceWindow& window, uint64_t fileSize)
{
    DirectoryPlace place;
    const EndRecord record = FindEndRecord(window, fileSize);
    if (record.fault != ZipFault::None) {
        place.fault = record.fault;
        place.faultOffset = record.faultOffset;
        return place;
    }
    EndValues values = ValuesOf(record.bytes);
    uint64_t recordsStart = record.at;
    if (HasZip64Locator(window, record)) {
        place.fault = ReadZip64End(window, record, values, recordsStart, place.faultOffset);
        if (place.fault != ZipFault::None)
            return place;
    }
    if (values.disk != 0 || values.directoryDisk != 0 || values.diskEntries != values.entries)
        place.fault = ZipFault::MultiDisk;
    else if (values.directoryOffset > recordsStart || values.directorySize > recordsStart - values.directoryOffset)
        place.fault = ZipFault::DirectoryOutsideFile;
    else if (values.entries > values.directorySize / central::kSize)
        place.fault = ZipFault::ImpossibleCount;
    if (place.fault != ZipFault::None)
        return place;
    place.offset = values.directoryOffset;
    place.size = values.directorySize;
    place.count = values.entries;
    place.gap = recordsStart - values.directoryOffset - values.directorySize;
    return place;
}
