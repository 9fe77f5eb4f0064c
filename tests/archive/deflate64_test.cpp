// The Deflate64 decoder over streams written bit by bit here (stored, fixed
// and dynamic blocks, the 64 KiB window, its long lengths and far distances,
// and broken streams), then over archives that 7-Zip wrote, whole and damaged.
#include "archive/deflate64_inflater.h"
#include "archive/member_check.h"
#include "archive/memory_source.h"
#include "archive/zip_directory.h"
#include "fixtures.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Result = Deflate64Inflater::Result;

// Bits as deflate packs them: values first bit lowest, Huffman codes from
// their top bit down.
class BitWriter {
public:
    void Put(uint32_t value, unsigned count)
    {
        for (unsigned bit = 0; bit < count; ++bit)
            PutBit((value >> bit) & 1);
    }
    void PutCode(uint32_t code, unsigned length)
    {
        while (length-- > 0)
            PutBit((code >> length) & 1);
    }
    void Align()
    {
        while (m_bits % 8 != 0)
            PutBit(0);
    }
    void PutBytes(const std::string& bytes)
    {
        Align();
        m_bytes += bytes;
        m_bits += 8 * bytes.size();
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    void PutBit(uint32_t bit)
    {
        if (m_bits % 8 == 0)
            m_bytes.push_back('\0');
        if (bit)
            m_bytes.back() = static_cast<char>(m_bytes.back() | (1 << (m_bits % 8)));
        ++m_bits;
    }

    std::string m_bytes;
    size_t m_bits = 0;
};

// A canonical Huffman code from its lengths, as deflate assigns it.
struct Code {
    std::vector<uint8_t> lengths;
    std::vector<uint32_t> codes;

    explicit Code(std::vector<uint8_t> given) : lengths(std::move(given)), codes(lengths.size())
    {
        uint32_t count[16] = {}, next[16] = {};
        for (uint8_t length : lengths)
            ++count[length];
        count[0] = 0;
        for (unsigned length = 1, code = 0; length < 16; ++length)
            next[length] = code = (code + count[length - 1]) << 1;
        for (size_t symbol = 0; symbol < lengths.size(); ++symbol)
            if (lengths[symbol] != 0)
                codes[symbol] = next[lengths[symbol]]++;
    }
    void Write(BitWriter& out, unsigned symbol) const { out.PutCode(codes.at(symbol), lengths.at(symbol)); }
};

Code FixedLiterals()
{
    std::vector<uint8_t> lengths(288, 8);
    std::fill(lengths.begin() + 144, lengths.begin() + 256, 9);
    std::fill(lengths.begin() + 256, lengths.begin() + 280, 7);
    return Code(lengths);
}

Code FixedDistances()
{
    return Code(std::vector<uint8_t>(32, 5));
}

// Length and distance codes from the format's tables: first code, base and
// extra bits of each.
const uint32_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,  27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const unsigned kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// One symbol of a block: a literal, a match, or the block's end.
struct Op {
    int literal = -1;        // 0-255, or -1 for a match
    size_t length = 0;       // of a match; over 258 through code 285
    size_t distance = 0;
    bool viaCode285 = false; // a short match sent as 285 with its 16 extra bits
};

Op Lit(char c) { return {static_cast<unsigned char>(c), 0, 0, false}; }
Op Match(size_t length, size_t distance, bool via285 = false) { return {-1, length, distance, via285}; }

void WriteOps(BitWriter& out, const std::vector<Op>& ops, const Code& literals, const Code& distances)
{
    for (const Op& op : ops) {
        if (op.literal >= 0) {
            literals.Write(out, static_cast<unsigned>(op.literal));
            continue;
        }
        if (op.length > 258 || op.viaCode285) {
            literals.Write(out, 285);
            out.Put(static_cast<uint32_t>(op.length - 3), 16);
        } else {
            unsigned code = 27;
            while (kLengthBase[code] > op.length)
                --code;
            literals.Write(out, 257 + code);
            out.Put(static_cast<uint32_t>(op.length - kLengthBase[code]), kLengthExtra[code]);
        }
        // Distance code c: base and extra bits as RFC 1951 lays them out, continued to 31.
        unsigned code = 0;
        uint32_t base = 1;
        for (;; ++code) {
            const unsigned extra = code < 4 ? 0 : code / 2 - 1;
            if (op.distance < base + (uint32_t(1) << extra)) {
                distances.Write(out, code);
                out.Put(static_cast<uint32_t>(op.distance - base), extra);
                break;
            }
            base += uint32_t(1) << extra;
        }
    }
    literals.Write(out, 256);
}

// What the ops make, copied byte by byte.
void Replay(std::string& contents, const std::vector<Op>& ops)
{
    for (const Op& op : ops) {
        if (op.literal >= 0)
            contents.push_back(static_cast<char>(op.literal));
        else
            for (size_t i = 0; i < op.length; ++i)
                contents.push_back(contents[contents.size() - op.distance]);
    }
}

void FixedBlock(BitWriter& out, bool last, const std::vector<Op>& ops)
{
    out.Put(last, 1);
    out.Put(1, 2);
    WriteOps(out, ops, FixedLiterals(), FixedDistances());
}

void StoredBlock(BitWriter& out, bool last, const std::string& bytes, uint32_t complementFlip = 0)
{
    out.Put(last, 1);
    out.Put(0, 2);
    out.Align();
    out.Put(static_cast<uint32_t>(bytes.size()), 16);
    out.Put(static_cast<uint32_t>(~bytes.size() & 0xFFFF) ^ complementFlip, 16);
    out.PutBytes(bytes);
}

// A dynamic block's header: the code lengths, sent through a code-length
// code that gives 0-15 five bits, 16 and 17 three and 18 (runs of zeros) two.
void DynamicHeader(BitWriter& out, bool last, const std::vector<uint8_t>& literals, const std::vector<uint8_t>& distances)
{
    static const unsigned order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    std::vector<uint8_t> lengthLengths(19, 5);
    lengthLengths[16] = 3;
    lengthLengths[17] = 3;
    lengthLengths[18] = 2;
    const Code lengthCode(lengthLengths);
    out.Put(last, 1);
    out.Put(2, 2);
    out.Put(static_cast<uint32_t>(literals.size() - 257), 5);
    out.Put(static_cast<uint32_t>(distances.size() - 1), 5);
    out.Put(19 - 4, 4);
    for (unsigned symbol : order)
        out.Put(lengthLengths[symbol], 3);
    std::vector<uint8_t> all(literals);
    all.insert(all.end(), distances.begin(), distances.end());
    for (size_t at = 0; at < all.size();) {
        size_t zeros = 0;
        while (at + zeros < all.size() && all[at + zeros] == 0 && zeros < 138)
            ++zeros;
        if (zeros >= 11) {
            lengthCode.Write(out, 18);
            out.Put(static_cast<uint32_t>(zeros - 11), 7);
            at += zeros;
        } else {
            lengthCode.Write(out, all[at++]);
        }
    }
}

// Bytes that do not repeat at any short distance.
std::string Noise(size_t length, uint32_t seed)
{
    std::string bytes(length, '\0');
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 23);
    }
    return bytes;
}

struct Outcome {
    Result result = Result::BadData;
    std::string contents;
    uint64_t unused = 0;
    Deflate64Inflater::Tally tally;
};

// Runs a stream through the decoder, handing it `piece` bytes at a time and
// asking for `ask` bytes of contents a call, until it ends, fails or has
// given `most` bytes.
Outcome Decode(const std::string& packed, size_t piece, size_t ask, size_t most = size_t(1) << 24)
{
    size_t at = 0;
    Deflate64Inflater inflater([&](const unsigned char*& bytes) -> size_t {
        const size_t count = std::min(piece, packed.size() - at);
        bytes = reinterpret_cast<const unsigned char*>(packed.data()) + at;
        at += count;
        return count;
    });
    Outcome outcome;
    do {
        const unsigned char* out = nullptr;
        size_t count = 0;
        outcome.result = inflater.Inflate(ask, out, count);
        EXPECT_LE(count, ask);
        EXPECT_TRUE(outcome.result != Result::Full || count == ask) << "Full with less than asked for";
        outcome.contents.append(reinterpret_cast<const char*>(out), count);
    } while (outcome.result == Result::Full && outcome.contents.size() < most);
    if (outcome.result == Result::End)
        outcome.unused = inflater.UnusedInput() + (packed.size() - at);
    outcome.tally = inflater.Counts();
    return outcome;
}

struct Stream {
    const char* label;
    std::string packed;
    std::string contents;
};

std::vector<Stream> GoodStreams()
{
    std::vector<Stream> streams;
    {
        BitWriter out;
        StoredBlock(out, false, "");
        StoredBlock(out, true, "stored, after an empty stored block");
        streams.push_back({"stored blocks", out.Bytes(), "stored, after an empty stored block"});
    }
    {
        // Length code 285 with its 16 extra bits: 1,003 and 65,538 bytes, and 3 sent through it.
        const std::vector<Op> ops = {Lit('a'), Lit('b'), Match(1003, 2), Match(65538, 1), Match(3, 5, true), Lit('z')};
        BitWriter out;
        FixedBlock(out, true, ops);
        std::string contents;
        Replay(contents, ops);
        streams.push_back({"fixed code, long lengths", out.Bytes(), contents});
    }
    {
        // 70,000 bytes that do not repeat, then matches reaching back through
        // distance codes 30 and 31 to the first byte of the 64 KiB window.
        const std::string noise = Noise(70000, 1);
        const std::vector<Op> ops = {Match(300, 65536), Match(10, 40000), Match(258, 49153), Match(5, 32769),
                                     Match(4, 65535), Lit('!')};
        BitWriter out;
        StoredBlock(out, false, noise.substr(0, 65535));
        StoredBlock(out, false, noise.substr(65535));
        FixedBlock(out, true, ops);
        std::string contents = noise;
        Replay(contents, ops);
        streams.push_back({"fixed code, distances past 32 KiB", out.Bytes(), contents});
    }
    {
        // A dynamic block whose codes hold only what it uses: 'x', 'y', the
        // end, length code 285; distance codes 0 and 31.
        std::vector<uint8_t> literals(286, 0), distances(32, 0);
        literals['x'] = literals['y'] = literals[256] = literals[285] = 2;
        distances[0] = distances[31] = 1;
        const std::vector<Op> ops = {Lit('x'), Lit('y'), Match(65538, 1, true), Match(3, 65536, true),
                                     Match(700, 50000, true), Lit('x')};
        BitWriter out;
        FixedBlock(out, false, {Lit('f')});
        DynamicHeader(out, true, literals, distances);
        WriteOps(out, ops, Code(literals), Code(distances));
        std::string contents = "f";
        Replay(contents, ops);
        streams.push_back({"dynamic code after a fixed block", out.Bytes(), contents});
    }
    return streams;
}

TEST(Deflate64Inflater, DecodesStoredFixedAndDynamicBlocksWhateverThePiecesOfInputAndOutput)
{
    struct Pieces {
        size_t input;
        size_t output;
    };
    const Pieces pieces[] = {{1 << 20, Deflate64Inflater::kLargestPiece}, {1, 7}, {3, 4096}, {9, 65537}};
    for (const Stream& stream : GoodStreams())
        for (const Pieces& p : pieces) {
            const Outcome outcome = Decode(stream.packed, p.input, p.output);
            EXPECT_EQ(outcome.result, Result::End) << stream.label << ", pieces " << p.input << "/" << p.output;
            EXPECT_TRUE(outcome.contents == stream.contents)
                << stream.label << ", pieces " << p.input << "/" << p.output << ": " << outcome.contents.size()
                << " bytes, " << stream.contents.size() << " expected";
            EXPECT_EQ(outcome.unused, 0u) << stream.label;
        }
}

TEST(Deflate64Inflater, CountsMatchesPastDeflatesReach)
{
    const Outcome outcome = Decode(GoodStreams()[2].packed, 1 << 20, Deflate64Inflater::kLargestPiece);
    EXPECT_EQ(outcome.tally.longMatches, 1u); // 300 bytes
    EXPECT_EQ(outcome.tally.farMatches, 5u);  // every one past 32,768
}

std::vector<Stream> BrokenStreams()
{
    std::vector<Stream> streams;
    const auto add = [&streams](const char* label, const BitWriter& out, std::string before = {}) {
        streams.push_back({label, out.Bytes(), std::move(before)});
    };
    {
        BitWriter out;
        out.Put(1, 1);
        out.Put(3, 2);
        add("block type 3", out);
    }
    {
        BitWriter out;
        StoredBlock(out, true, "abc", 0x0100);
        add("stored length and complement disagree", out);
    }
    {
        BitWriter out;
        out.Put(1, 1);
        out.Put(1, 2);
        FixedLiterals().Write(out, 'a');
        FixedLiterals().Write(out, 286);
        add("length code 286", out, "a");
    }
    {
        BitWriter out;
        FixedBlock(out, true, {Lit('a'), Lit('b'), Match(3, 3)});
        add("a distance reaching one byte before the start", out, "ab");
    }
    {
        BitWriter out;
        StoredBlock(out, false, Noise(40000, 2));
        FixedBlock(out, true, {Match(3, 40001)});
        add("a far distance reaching before the start", out, Noise(40000, 2));
    }
    std::vector<uint8_t> literals(286, 0), distances(32, 0);
    literals['x'] = literals['y'] = literals[256] = literals[285] = 2;
    distances[0] = 1; // one distance code, of one bit: 1 starts no code
    {
        BitWriter out;
        DynamicHeader(out, true, literals, distances);
        Code(literals).Write(out, 'x');
        Code(literals).Write(out, 285);
        out.Put(0, 16);
        out.PutCode(1, 1);
        add("a distance code that no symbol has", out, "x");
    }
    {
        std::vector<uint8_t> gaps = literals;
        gaps['y'] = 0; // a quarter of the bit strings start no code
        BitWriter out;
        DynamicHeader(out, true, gaps, distances);
        add("a literal/length code with room left over", out);
    }
    {
        std::vector<uint8_t> crowded = literals;
        crowded['y'] = crowded['z'] = 1; // two codes of one bit leave no room for more
        BitWriter out;
        DynamicHeader(out, true, crowded, distances);
        add("more codes than their lengths allow", out);
    }
    {
        std::vector<uint8_t> noEnd = literals;
        noEnd[256] = 0;
        BitWriter out;
        DynamicHeader(out, true, noEnd, distances);
        add("no code for the end of the block", out);
    }
    {
        std::vector<uint8_t> tooMany = literals;
        tooMany.push_back(0); // 287 literal/length codes
        BitWriter out;
        DynamicHeader(out, true, tooMany, distances);
        add("287 literal/length codes", out);
    }
    return streams;
}

TEST(Deflate64Inflater, CallsCorruptStreamsBadDataAfterTheGoodBytesBeforeTheFault)
{
    for (const Stream& stream : BrokenStreams())
        for (size_t piece : {size_t(1), size_t(1) << 20}) {
            const Outcome outcome = Decode(stream.packed, piece, Deflate64Inflater::kLargestPiece);
            EXPECT_EQ(outcome.result, Result::BadData) << stream.label;
            EXPECT_TRUE(outcome.contents == stream.contents) << stream.label << ": " << outcome.contents.size() << " bytes";
        }
}

TEST(Deflate64Inflater, CallsAStreamCutShortBadDataAtEveryCut)
{
    for (const Stream& stream : GoodStreams()) {
        const size_t step = stream.packed.size() < 4000 ? 1 : 997;
        for (size_t length = 0; length < stream.packed.size(); length += step) {
            const Outcome outcome = Decode(stream.packed.substr(0, length), 4096, 65536);
            ASSERT_EQ(outcome.result, Result::BadData) << stream.label << " cut to " << length;
            ASSERT_EQ(stream.contents.compare(0, outcome.contents.size(), outcome.contents), 0)
                << stream.label << " cut to " << length << ": the bytes before the cut differ";
        }
    }
}

// A member whose packed data is `packed`, recorded with `size` and `crc`.
MemberCheck CheckPacked(const std::string& packed, uint64_t size, uint32_t crc)
{
    MemorySource source(packed.data(), packed.size());
    ZipMember member;
    member.method = 9;
    member.size = size;
    member.crc = crc;
    member.packedSize = packed.size();
    member.dataOffset = 0;
    uint64_t reported = 0;
    const MemberCheck check = CheckMember(source, member, [&reported](uint64_t bytes) { reported = bytes; });
    EXPECT_LE(reported, size);
    EXPECT_FALSE(source.ReadOutside());
    return check;
}

uint32_t Crc(const std::string& bytes)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

TEST(Deflate64Member, IsCheckedAgainstItsRecordedLengthAndCrcAndStoppedAtTheLength)
{
    const Stream stream = GoodStreams()[1]; // 66,547 bytes from a few dozen packed
    const uint64_t size = stream.contents.size();
    const uint32_t crc = Crc(stream.contents);
    struct Case {
        const char* label;
        std::string packed;
        uint64_t size;
        uint32_t crc;
        MemberState state;
        DamageKind damage;
        uint64_t length;
    };
    const Case cases[] = {
        {"as recorded", stream.packed, size, crc, MemberState::Intact, DamageKind::None, size},
        {"another CRC", stream.packed, size, crc ^ 1, MemberState::Damaged, DamageKind::CrcDiffers, size},
        {"recorded one byte longer", stream.packed, size + 1, crc, MemberState::Damaged, DamageKind::TooShort, size},
        {"recorded one byte shorter", stream.packed, size - 1, crc, MemberState::Damaged, DamageKind::TooLong, size - 1},
        {"recorded as 10 bytes", stream.packed, 10, crc, MemberState::Damaged, DamageKind::TooLong, 10},
        {"recorded as empty", stream.packed, 0, crc, MemberState::Damaged, DamageKind::TooLong, 0},
        {"a byte after the stream", stream.packed + '\0', size, crc, MemberState::Damaged, DamageKind::EndsEarly, size},
        {"cut short", stream.packed.substr(0, stream.packed.size() - 1), size, crc, MemberState::Damaged,
         DamageKind::BadData, 0},
    };
    for (const Case& c : cases) {
        const MemberCheck check = CheckPacked(c.packed, c.size, c.crc);
        EXPECT_EQ(check.state, c.state) << c.label;
        EXPECT_EQ(check.damage, c.damage) << c.label;
        if (c.damage != DamageKind::BadData) {
            EXPECT_EQ(check.length, c.length) << c.label;
        }
        EXPECT_LE(check.length, c.size) << c.label;
    }
}

// The matches in a member's stream, decoded apart from the member's check.
Deflate64Inflater::Tally TallyOf(ByteSource& source, const ZipMember& member)
{
    std::string piece(size_t(1) << 20, '\0');
    uint64_t at = member.dataOffset;
    uint64_t left = member.packedSize;
    Deflate64Inflater inflater([&](const unsigned char*& bytes) -> size_t {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(left, piece.size()));
        source.ReadAt(at, &piece[0], count);
        at += count;
        left -= count;
        bytes = reinterpret_cast<const unsigned char*>(piece.data());
        return count;
    });
    const unsigned char* out = nullptr;
    size_t count = 0;
    while (inflater.Inflate(Deflate64Inflater::kLargestPiece, out, count) == Result::Full) {
    }
    return inflater.Counts();
}

// Deflate64 archives that 7-Zip wrote (the writers' table of the directory
// tests checks every member of them intact, the one over 4 GiB included).
const wchar_t* const kSevenZipArchives[] = {
    L"small\\7z-deflate64.zip", // words, and copies of them 36 KiB back
    L"large\\7z-deflate64.zip", // Windows modules, and copies of words 48 KiB back
};

std::string Fixture(const wchar_t* path)
{
    const std::string bytes = ReadFileBytes(g_fixtureFolder + L"\\" + path);
    if (bytes == "<missing>")
        throw std::runtime_error("fixture missing: run tests/archive/make_fixtures.py (make test does)");
    return bytes;
}

TEST(Deflate64Member, WhatSevenZipWroteHoldsMatchesReachingPast32KiB)
{
    for (const wchar_t* path : kSevenZipArchives) {
        const std::string archive = Fixture(path);
        MemorySource source(archive.data(), archive.size());
        const ZipDirectory directory = ReadZipDirectory(source);
        ASSERT_EQ(directory.fault, ZipFault::None);
        Deflate64Inflater::Tally total;
        uint64_t contents = 0, packed = 0;
        for (const ZipMember& member : directory.members) {
            if (member.method != 9)
                continue;
            const Deflate64Inflater::Tally tally = TallyOf(source, member);
            total.longMatches += tally.longMatches;
            total.farMatches += tally.farMatches;
            contents += member.size;
            packed += member.packedSize;
        }
        // 7-Zip's encoder writes no match longer than 257 bytes: the long
        // lengths are proved by the streams written here.
        printf("  %ls: %llu bytes from %llu packed, %llu matches over 258 bytes, %llu reaching past 32 KiB\n", path,
               static_cast<unsigned long long>(contents), static_cast<unsigned long long>(packed),
               static_cast<unsigned long long>(total.longMatches), static_cast<unsigned long long>(total.farMatches));
        EXPECT_GT(total.farMatches, 0u) << testing::PrintToString(std::wstring(path));
    }
}

TEST(Deflate64Member, WhatSevenZipWroteComesOutDamagedWithAnyByteFlipped)
{
    for (const wchar_t* path : kSevenZipArchives) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(path)));
        const std::string original = Fixture(path);
        MemorySource originalSource(original.data(), original.size());
        const ZipDirectory directory = ReadZipDirectory(originalSource);
        ASSERT_EQ(directory.fault, ZipFault::None);
        for (const ZipMember& member : directory.members) {
            if (member.packedSize < 2)
                continue;
            // Flips spread over the packed data, short of its last byte (whose
            // high bits may lie past the stream's end).
            const int flips = original.size() < (1 << 20) ? 200 : 4;
            for (int flip = 0; flip < flips; ++flip) {
                const uint64_t offset = member.dataOffset + (member.packedSize - 1) * flip / flips;
                std::string damaged = original;
                damaged[offset] = static_cast<char>(damaged[offset] ^ (flip % 2 ? 0xFF : 1 << (flip % 8)));
                MemorySource source(damaged.data(), damaged.size());
                const MemberCheck check = CheckMember(source, member);
                EXPECT_EQ(check.state, MemberState::Damaged) << "byte " << offset << " flipped";
                EXPECT_LE(check.length, member.size);
                EXPECT_FALSE(source.ReadOutside());
            }
        }
    }
}

} // namespace
