#include "archive/member_check.h"

#include "archive/deflate64_inflater.h"
#include "archive/raw_inflater.h"
#include "archive/zip_records.h"
#include "crc/crc32_clmul.h"
#include "formats/platform.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Packed data is read in pieces this large, in order; contents come out of
// inflate (and Deflate64) in pieces of the second size, small enough to be in
// the cache still when the CRC reads them.
constexpr size_t kInputPiece = size_t(1) << 20;
constexpr size_t kOutputPiece = Deflate64Inflater::kLargestPiece;

// A member's packed bytes, read piece by piece into one buffer.
class PackedReader {
public:
    PackedReader(ByteSource& source, const ZipMember& member, unsigned char* buffer)
        : m_source(source), m_start(member.dataOffset), m_at(member.dataOffset), m_left(member.packedSize),
          m_buffer(buffer)
    {
    }

    bool Done() const { return m_left == 0; }
    // The packed bytes read so far.
    uint64_t Read() const { return m_at - m_start; }

    // Reads the next piece into the buffer; returns its length.
    size_t Next()
    {
        const size_t length = static_cast<size_t>(std::min<uint64_t>(m_left, kInputPiece));
        m_source.ReadAt(m_at, m_buffer, length);
        m_at += length;
        m_left -= length;
        return length;
    }

private:
    ByteSource& m_source;
    uint64_t m_start;
    uint64_t m_at;
    uint64_t m_left;
    unsigned char* m_buffer;
};

// The contents as they come out, counted against the recorded length and
// taken into the CRC; nothing past the recorded length is taken.
class ContentsCheck {
public:
    ContentsCheck(const ZipMember& member, const std::function<void(uint64_t)>& onBytes, const ContentsSink& sink)
        : m_member(member), m_onBytes(onBytes), m_sink(sink)
    {
    }

    // How many more bytes fit in the recorded length.
    uint64_t Room() const { return m_member.size - m_length; }

    // Takes `count` bytes; false when they go past the recorded length, of
    // which only what fits is taken.
    bool Take(const unsigned char* bytes, size_t count)
    {
        const size_t fits = static_cast<size_t>(std::min<uint64_t>(count, Room()));
        m_crc = Crc32Update(m_crc, bytes, fits);
        m_length += fits;
        if (fits > 0 && m_sink)
            m_sink(bytes, fits);
        if (fits > 0 && m_onBytes)
            m_onBytes(m_length);
        return fits == count;
    }

    MemberCheck Damaged(DamageKind kind) const { return {MemberState::Damaged, kind, Crc(), m_length}; }

    // The verdict once the contents have ended.
    MemberCheck AtEnd() const
    {
        if (m_length != m_member.size)
            return Damaged(DamageKind::TooShort);
        if (Crc() != m_member.crc)
            return Damaged(DamageKind::CrcDiffers);
        return {MemberState::Intact, DamageKind::None, Crc(), m_length};
    }

private:
    uint32_t Crc() const { return m_crc; }

    const ZipMember& m_member;
    const std::function<void(uint64_t)>& m_onBytes;
    const ContentsSink& m_sink;
    uint32_t m_crc = 0;
    uint64_t m_length = 0;
};

MemberCheck EndedEarly(const ContentsCheck& contents, uint64_t packedUsed)
{
    MemberCheck check = contents.Damaged(DamageKind::EndsEarly);
    check.packedUsed = packedUsed;
    return check;
}

MemberCheck CheckStored(PackedReader& packed, unsigned char* input, ContentsCheck& contents)
{
    while (!packed.Done())
        if (!contents.Take(input, packed.Next()))
            return contents.Damaged(DamageKind::TooLong);
    return contents.AtEnd();
}

MemberCheck CheckDeflated(PackedReader& packed, unsigned char* input, unsigned char* output, ContentsCheck& contents)
{
    RawInflater inflater;
    z_stream& stream = inflater.Stream();
    for (;;) {
        if (stream.avail_in == 0 && !packed.Done()) {
            stream.avail_in = static_cast<uInt>(packed.Next());
            stream.next_in = input;
        }
        // One byte more than the recorded length holds shows a member that
        // is too long, without inflating any further.
        const uint64_t room = contents.Room();
        const uInt ask = room >= kOutputPiece ? static_cast<uInt>(kOutputPiece) : static_cast<uInt>(room + 1);
        stream.next_out = output;
        stream.avail_out = ask;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR)
            RaiseOutOfMemory();
        if (!contents.Take(output, ask - stream.avail_out))
            return contents.Damaged(DamageKind::TooLong);
        if (result == Z_STREAM_END) // the stream must end where its data does
            return stream.avail_in == 0 && packed.Done() ? contents.AtEnd()
                                                         : EndedEarly(contents, packed.Read() - stream.avail_in);
        // A corrupt stream, or (no progress without input) one cut short.
        if (result != Z_OK)
            return contents.Damaged(DamageKind::BadData);
    }
}

MemberCheck CheckDeflate64(PackedReader& packed, unsigned char* input, ContentsCheck& contents)
{
    Deflate64Inflater inflater([&packed, input](const unsigned char*& bytes) -> size_t {
        if (packed.Done())
            return 0;
        bytes = input;
        return packed.Next();
    });
    for (;;) {
        // As for deflate: at most one byte more than the recorded length holds.
        const uint64_t room = contents.Room();
        const size_t ask = room >= kOutputPiece ? kOutputPiece : static_cast<size_t>(room + 1);
        const unsigned char* output = nullptr;
        size_t count = 0;
        const Deflate64Inflater::Result result = inflater.Inflate(ask, output, count);
        if (!contents.Take(output, count))
            return contents.Damaged(DamageKind::TooLong);
        if (result == Deflate64Inflater::Result::End) // the stream must end where its data does
            return inflater.UnusedInput() == 0 && packed.Done()
                       ? contents.AtEnd()
                       : EndedEarly(contents, packed.Read() - inflater.UnusedInput());
        if (result == Deflate64Inflater::Result::BadData)
            return contents.Damaged(DamageKind::BadData);
    }
}

MemberCheck Check(ByteSource& source, const ZipMember& member, const std::function<void(uint64_t)>& onBytes,
                  const ContentsSink& sink)
{
    if (member.encrypted)
        return {MemberState::Encrypted};
    if (member.method != zip::kMethodStored && member.method != zip::kMethodDeflated &&
        member.method != zip::kMethodDeflate64)
        return {MemberState::UnsupportedMethod};
    ContentsCheck contents(member, onBytes, sink);
    if (member.dataOffset > source.Size() || member.packedSize > source.Size() - member.dataOffset)
        return contents.Damaged(DamageKind::BadData);

    ByteBlock buffers(kInputPiece + kOutputPiece);
    unsigned char* input = buffers.Data();
    PackedReader packed(source, member, input);
    if (member.method == zip::kMethodStored)
        return CheckStored(packed, input, contents);
    if (member.method == zip::kMethodDeflate64) // its own buffer holds the window and the contents
        return CheckDeflate64(packed, input, contents);
    return CheckDeflated(packed, input, input + kInputPiece, contents);
}

} // namespace

MemberCheck CheckMember(ByteSource& source, const ZipMember& member, const std::function<void(uint64_t)>& onBytes,
                        const ContentsSink& sink)
{
    return Check(source, member, onBytes, sink);
}

MemberCheck ReadMember(ByteSource& source, const ZipMember& member, const ContentsSink& sink)
{
    return Check(source, member, {}, sink);
}
