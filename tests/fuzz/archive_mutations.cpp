#include "archive_mutations.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>

namespace {

// Inputs grow no larger than this; a larger one starts again from a seed.
constexpr size_t kLargestInput = 1u << 20;
// Larger inputs are tried, but not kept as bases.
constexpr size_t kLargestBase = 64u << 10;

struct Field {
    size_t offset;
    size_t width;
};

struct RecordKind {
    uint32_t signature;
    size_t size;
    std::vector<Field> fields;
};

// Each record's fields that the reader reads, or might.
const RecordKind kRecords[] = {
    {0x04034b50, 30, {{6, 2}, {8, 2}, {14, 4}, {18, 4}, {22, 4}, {26, 2}, {28, 2}}},
    {0x02014b50, 46, {{8, 2}, {10, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 2}, {30, 2}, {32, 2}, {34, 2}, {42, 4}}},
    {0x06054b50, 22, {{4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 4}, {16, 4}, {20, 2}}},
    {0x06064b50, 56, {{4, 8}, {16, 4}, {20, 4}, {24, 8}, {32, 8}, {40, 8}, {48, 8}}},
    {0x07064b50, 20, {{4, 4}, {8, 8}, {16, 4}}},
    {0x08074b50, 16, {{4, 4}, {8, 4}, {12, 4}}},
};

uint64_t Get(const std::string& bytes, size_t at, size_t width)
{
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void Put(std::string& bytes, size_t at, size_t width, uint64_t value)
{
    for (size_t i = 0; i < width; ++i, value >>= 8)
        bytes[at + i] = static_cast<char>(value & 0xFF);
}

std::string Signature(uint32_t signature)
{
    std::string bytes(4, '\0');
    Put(bytes, 0, 4, signature);
    return bytes;
}

// Where records of this kind begin (whole ones only).
std::vector<size_t> RecordsOf(const std::string& input, const RecordKind& kind)
{
    std::vector<size_t> found;
    const std::string signature = Signature(kind.signature);
    for (size_t at = input.find(signature); at != std::string::npos; at = input.find(signature, at + 1))
        if (input.size() - at >= kind.size)
            found.push_back(at);
    return found;
}

// The ZIP64 field of the central entry at `entry`: where its data begins and
// how long it is; npos when there is none.
size_t Zip64FieldOf(const std::string& input, size_t entry, size_t& length)
{
    const size_t extra = entry + 46 + Get(input, entry + 28, 2);
    const size_t end = std::min(input.size(), extra + static_cast<size_t>(Get(input, entry + 30, 2)));
    for (size_t at = extra; at + 4 <= end; at += 4 + Get(input, at + 2, 2))
        if (Get(input, at, 2) == 1) {
            length = std::min<size_t>(Get(input, at + 2, 2), end - at - 4);
            return at + 4;
        }
    return std::string::npos;
}

// Inserts `bytes` at `at` (or, with `bytes` empty, erases `erase` bytes
// there) and moves every offset that points at or past it along, as a
// writer would have written them: members' local headers, the directory's
// place, the ZIP64 end record's place.
void Shift(std::string& input, size_t at, const std::string& bytes, size_t erase = 0)
{
    if (at > input.size() || erase > input.size() - at)
        return;
    input.erase(at, erase);
    input.insert(at, bytes);
    const auto move = [&](size_t field, size_t width) {
        const uint64_t value = Get(input, field, width);
        if (value >= at + erase && value != 0xFFFFFFFF)
            Put(input, field, width, value - erase + bytes.size());
    };
    for (size_t entry : RecordsOf(input, kRecords[1]))
        move(entry + 42, 4);
    for (size_t end : RecordsOf(input, kRecords[2]))
        move(end + 16, 4);
    for (size_t end : RecordsOf(input, kRecords[3]))
        move(end + 48, 8);
    for (size_t locator : RecordsOf(input, kRecords[4]))
        move(locator + 8, 8);
}

// A central entry and the local header it points at.
struct MemberRecords {
    size_t entry = std::string::npos;
    size_t header = std::string::npos;
};

MemberRecords AnyMember(const std::string& input, size_t pick)
{
    const std::vector<size_t> entries = RecordsOf(input, kRecords[1]);
    if (entries.empty())
        return {};
    const size_t entry = entries[pick % entries.size()];
    const uint64_t header = Get(input, entry + 42, 4);
    if (header > input.size() || input.size() - header < 30 || Get(input, header, 4) != kRecords[0].signature)
        return {};
    return {entry, static_cast<size_t>(header)};
}

// Where the member's data ends, as its records give it; npos past the input.
size_t DataEndOf(const std::string& input, const MemberRecords& member)
{
    const uint64_t end = member.header + 30 + Get(input, member.header + 26, 2) + Get(input, member.header + 28, 2) +
                         Get(input, member.entry + 20, 4);
    return end <= input.size() ? static_cast<size_t>(end) : std::string::npos;
}

} // namespace

ArchiveMutator::ArchiveMutator(std::vector<std::string> seeds, uint64_t seed)
    : SeededMutator(std::move(seeds), seed, Signature(0x06054b50) + std::string(18, '\0'), kLargestBase, kLargestInput)
{
}

uint64_t ArchiveMutator::EdgeValue(const std::string& input, size_t width)
{
    const uint64_t all = width >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
    const uint64_t size = input.size();
    const uint64_t values[] = {0,
                               1,
                               all,
                               all - 1,
                               all >> 1,
                               (all >> 1) + 1,
                               size,
                               size - 1,
                               size + 1,
                               size - 22,
                               size - 30,
                               size - 46,
                               size - 56,
                               Below(input.size() + 1),
                               uint64_t(0xFFFF),
                               uint64_t(0x10000),
                               uint64_t(0xFFFFFFFF),
                               uint64_t(0x100000000) + Below(input.size() + 1),
                               uint64_t(1) << 62};
    return values[Below(std::size(values))] & all;
}

void ArchiveMutator::SetRecordField(std::string& input)
{
    const RecordKind& kind = kRecords[Below(std::size(kRecords))];
    const std::vector<size_t> records = RecordsOf(input, kind);
    if (records.empty())
        return;
    const size_t record = records[Below(records.size())];
    const Field& field = kind.fields[Below(kind.fields.size())];
    Put(input, record + field.offset, field.width, EdgeValue(input, field.width));
}

void ArchiveMutator::SetZip64Value(std::string& input)
{
    const std::vector<size_t> entries = RecordsOf(input, kRecords[1]);
    if (entries.empty())
        return;
    size_t length = 0;
    const size_t field = Zip64FieldOf(input, entries[Below(entries.size())], length);
    if (field == std::string::npos || length < 4)
        return;
    const size_t width = length >= 8 && Below(4) != 0 ? 8 : 4;
    Put(input, field + Below((length - width) / 4 + 1) * 4, width, EdgeValue(input, width));
}

// Moves some of a central entry's sizes and offset into a ZIP64 field, as a
// writer that needs them there would, and keeps the records after it in step.
void ArchiveMutator::WidenToZip64(std::string& input)
{
    const std::vector<size_t> entries = RecordsOf(input, kRecords[1]);
    if (entries.empty())
        return;
    const size_t entry = entries[Below(entries.size())];
    std::string field;
    for (size_t at : {24, 20, 42}) // in the order the ZIP64 field holds them
        if (Below(2) == 0 && Get(input, entry + at, 4) != 0xFFFFFFFF) {
            field += std::string(8, '\0');
            Put(field, field.size() - 8, 8, Get(input, entry + at, 4));
            Put(input, entry + at, 4, 0xFFFFFFFF);
        }
    if (field.empty())
        return;
    const std::string block = "\x01" + std::string(1, '\0') + std::string(2, '\0') + field;
    std::string header = block;
    Put(header, 2, 2, field.size());
    const size_t extraEnd = entry + 46 + Get(input, entry + 28, 2) + Get(input, entry + 30, 2);
    if (extraEnd > input.size() || Get(input, entry + 30, 2) + header.size() > 0xFFFF)
        return;
    input.insert(extraEnd, header);
    Put(input, entry + 30, 2, Get(input, entry + 30, 2) + header.size());
    // The directory grew; the records behind it moved.
    for (size_t end : RecordsOf(input, kRecords[2]))
        if (end > extraEnd)
            Put(input, end + 12, 4, Get(input, end + 12, 4) + header.size());
    for (size_t end : RecordsOf(input, kRecords[3]))
        if (end > extraEnd)
            Put(input, end + 40, 8, Get(input, end + 40, 8) + header.size());
    for (size_t locator : RecordsOf(input, kRecords[4]))
        if (Get(input, locator + 8, 8) > extraEnd)
            Put(input, locator + 8, 8, Get(input, locator + 8, 8) + header.size());
}

void ArchiveMutator::MakeLocalDisagree(std::string& input)
{
    const MemberRecords member = AnyMember(input, Below(1 << 16));
    if (member.entry == std::string::npos)
        return;
    const size_t header = member.header;
    switch (Below(6)) {
    case 0: { // a byte of the name
        const size_t length = Get(input, header + 26, 2);
        if (length > 0 && header + 30 + length <= input.size())
            input[header + 30 + Below(length)] ^= static_cast<char>(1 + Below(255));
        break;
    }
    case 1: { // a flag that changes what the bytes mean
        const uint16_t bits[] = {0x0001, 0x0008, 0x0040, 0x0800};
        Put(input, header + 6, 2, Get(input, header + 6, 2) ^ bits[Below(std::size(bits))]);
        break;
    }
    case 2: // stored for deflated, or the other way round
        Put(input, header + 8, 2, Get(input, header + 8, 2) ^ 8);
        break;
    default: { // the CRC-32 or a size: one off, or zero
        const size_t field = header + 14 + 4 * Below(3);
        Put(input, field, 4, Below(2) ? Get(input, field, 4) + 1 : 0);
        break;
    }
    }
}

void ArchiveMutator::ChangeDescriptor(std::string& input)
{
    const MemberRecords member = AnyMember(input, Below(1 << 16));
    if (member.entry == std::string::npos)
        return;
    const size_t end = DataEndOf(input, member);
    switch (Below(3)) {
    case 0: // announced, or no longer, in both records
        Put(input, member.entry + 8, 2, Get(input, member.entry + 8, 2) ^ 8);
        Put(input, member.header + 6, 2, Get(input, member.header + 6, 2) ^ 8);
        break;
    case 1: { // one after the data, in one of its layouts
        if (end == std::string::npos)
            break;
        const size_t width = Below(2) ? 8 : 4;
        std::string descriptor = Below(2) ? Signature(0x08074b50) : std::string();
        descriptor += std::string(4 + 2 * width, '\0');
        const size_t at = descriptor.size() - 4 - 2 * width;
        Put(descriptor, at, 4, Get(input, member.entry + 16, 4));
        Put(descriptor, at + 4, width, Get(input, member.entry + 20, 4));
        Put(descriptor, at + 4 + width, width, Get(input, member.entry + 24, 4));
        Shift(input, end, descriptor);
        break;
    }
    default: // what followed the data, taken away
        if (end != std::string::npos)
            Shift(input, end, std::string(), std::min<size_t>(input.size() - end, 12 + 4 * Below(4)));
        break;
    }
}

void ArchiveMutator::AddLocalExtraBlock(std::string& input)
{
    const MemberRecords member = AnyMember(input, Below(1 << 16));
    if (member.entry == std::string::npos)
        return;
    const size_t extraLength = Get(input, member.header + 28, 2);
    const size_t extraEnd = member.header + 30 + Get(input, member.header + 26, 2) + extraLength;
    if (extraEnd > input.size())
        return;
    std::string block(4, '\0');
    const uint16_t ids[] = {0x7075, 0x0001, 0x5455};
    Put(block, 0, 2, ids[Below(std::size(ids))]);
    std::string data;
    if (Get(block, 0, 2) == 0x7075) { // version 1, a CRC-32, a name
        data = "\x01" + std::string(4, '\0') + "unicode-name.txt";
        const size_t nameLength = Get(input, member.entry + 28, 2);
        const bool named = member.entry + 46 + nameLength <= input.size() && Below(2);
        Put(data, 1, 4, named ? crc32(0, reinterpret_cast<const Bytef*>(input.data() + member.entry + 46), static_cast<uInt>(nameLength))
                              : Below(1u << 31));
    } else {
        data = std::string(Below(2) ? 16 : 8, '\0');
        Put(data, 0, 8, Get(input, member.entry + 24, 4));
    }
    Put(block, 2, 2, data.size() + (Below(4) == 0 ? 1 + Below(8) : 0)); // now and then running past the end
    block += data;
    Put(input, member.header + 28, 2, extraLength + block.size());
    Shift(input, extraEnd, block);
}

void ArchiveMutator::PutControlCharacterInName(std::string& input)
{
    const MemberRecords member = AnyMember(input, Below(1 << 16));
    if (member.entry == std::string::npos)
        return;
    const size_t length = Get(input, member.entry + 28, 2);
    if (length == 0 || length != Get(input, member.header + 26, 2) || member.header + 30 + length > input.size() ||
        member.entry + 46 + length > input.size())
        return;
    const char controls[] = {'\0', '\x01', '\t', '\x1F', '\x7F'};
    const char control = controls[Below(std::size(controls))];
    const size_t at = Below(length);
    input[member.entry + 46 + at] = control;
    input[member.header + 30 + at] = control;
}

// Bits flipped inside the packed data of a Deflate64 member (method 9), as
// its local header places it: in the first block's header (last-block bit,
// type, counts of codes), in a dynamic block's code lengths, anywhere (codes
// and their extra bits), or a run of bytes set to all zeros or all ones.
void ArchiveMutator::MutateDeflate64(std::string& input)
{
    std::vector<std::pair<size_t, size_t>> streams; // where each begins, how long
    for (size_t header : RecordsOf(input, kRecords[0])) {
        const size_t data = header + 30 + Get(input, header + 26, 2) + Get(input, header + 28, 2);
        if (Get(input, header + 8, 2) == 9 && data < input.size())
            streams.emplace_back(data, std::min<uint64_t>(Get(input, header + 18, 4), input.size() - data));
    }
    streams.erase(std::remove_if(streams.begin(), streams.end(), [](const auto& s) { return s.second == 0; }),
                  streams.end());
    if (streams.empty())
        return;
    const auto [data, length] = streams[Below(streams.size())];
    ChangeDeflate64Stream(input, data, length);
}

void ArchiveMutator::MutateDeflate64Stream(std::string& stream, uint64_t seed)
{
    Reseed(seed);
    if (!stream.empty())
        ChangeDeflate64Stream(stream, 0, stream.size());
}

void ArchiveMutator::ChangeDeflate64Stream(std::string& input, size_t data, size_t length)
{
    const size_t bits = length * 8;
    size_t bit = 0;
    switch (Below(4)) {
    case 0:
        bit = Below(std::min<size_t>(bits, 17));
        break;
    case 1: // 19 lengths of 3 bits for the code lengths' code, then the lengths themselves
        bit = std::min(bits - 1, 17 + Below(400));
        break;
    case 2: {
        const size_t at = Below(length);
        const size_t run = std::min(length - at, 1 + Below(64));
        std::fill_n(input.begin() + static_cast<std::ptrdiff_t>(data + at), run, Below(2) ? '\0' : '\xFF');
        return;
    }
    default:
        bit = Below(bits);
        break;
    }
    input[data + bit / 8] = static_cast<char>(input[data + bit / 8] ^ (1 << (bit % 8)));
}

// A Deflate64 member recorded shorter than it is, in its central entry and
// its local header alike: its stream must be stopped at the recorded length.
void ArchiveMutator::ShrinkDeflate64Size(std::string& input)
{
    std::vector<size_t> entries;
    for (size_t entry : RecordsOf(input, kRecords[1]))
        if (Get(input, entry + 10, 2) == 9 && Get(input, entry + 24, 4) != 0xFFFFFFFF)
            entries.push_back(entry);
    if (entries.empty())
        return;
    const size_t entry = entries[Below(entries.size())];
    const uint64_t size = Below(Get(input, entry + 24, 4) + 1);
    Put(input, entry + 24, 4, size);
    const uint64_t header = Get(input, entry + 42, 4);
    if (header + 30 <= input.size() && Get(input, header, 4) == kRecords[0].signature)
        Put(input, header + 22, 4, size);
}

void ArchiveMutator::MutateOnce(std::string& input)
{
    static const std::string telling("\0\x01\x02\x05\x06\x07\x08PK\x7F\x80\xFF", 12);
    const size_t kind = Below(23);
    if (kind < kByteChanges)
        return ChangeBytes(kind, input, telling, 8);
    switch (kind) {
    case 6:
    case 7:
    case 8: // a field of a record at or past an edge
        SetRecordField(input);
        break;
    case 9: // a value of a ZIP64 field at or past an edge
        SetZip64Value(input);
        break;
    case 10: { // a record's signature, whole or with a record behind it
        const RecordKind& kind = kRecords[Below(std::size(kRecords))];
        std::string record = Signature(kind.signature);
        if (Below(2))
            record += std::string(kind.size - 4, '\0');
        input.insert(Below(input.size() + 1), record);
        break;
    }
    case 11: { // a stretch copied elsewhere (a second entry, a second header)
        if (input.empty())
            break;
        const size_t from = Below(input.size());
        const std::string stretch = input.substr(from, 1 + Below(200));
        input.insert(Below(input.size() + 1), stretch);
        break;
    }
    case 12:
    case 13: // sizes and offsets moved into a ZIP64 field
        WidenToZip64(input);
        break;
    case 14:
        MakeLocalDisagree(input);
        break;
    case 15:
        ChangeDescriptor(input);
        break;
    case 16:
        AddLocalExtraBlock(input);
        break;
    case 17:
        PutControlCharacterInName(input);
        break;
    case 18:
    case 19: // inside a Deflate64 stream
        MutateDeflate64(input);
        break;
    case 20:
        ShrinkDeflate64Size(input);
        break;
    default: { // any 2-, 4- or 8-byte value at an edge
        const size_t width = size_t(2) << Below(3);
        if (input.size() >= width)
            Put(input, Below(input.size() - width + 1), width, EdgeValue(input, width));
        break;
    }
    }
}
