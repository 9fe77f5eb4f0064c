#include "archive/deflate64_inflater.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kWindow = size_t(64) << 10;
// Matches are copied eight bytes at a time and may write that far past their end.
constexpr size_t kCopySlack = 8;

constexpr unsigned kLiteralCodes = 288; // in the fixed code; 286 and 287 never occur
constexpr unsigned kLengthCodes = 286;  // the most a dynamic block may define
constexpr unsigned kDistanceCodes = 32;
constexpr unsigned kCodeLengthCodes = 19;
constexpr unsigned kEndOfBlock = 256;

// Length codes 257 to 285: base and extra bits. Deflate64 gives 285 16 extra bits.
constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distance codes 0 to 31; 30 and 31 are Deflate64's.
constexpr uint32_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,
                                        49,   65,   97,   129,  193,  257,   385,   513,   769,   1025,  1537,
                                        2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,  6,
                                        7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block gives the code lengths' own code.
constexpr uint8_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

} // namespace

Deflate64Inflater::Deflate64Inflater(Pull pull)
    : m_pull(std::move(pull)), m_window(kWindow + kLargestPiece + kCopySlack), m_base(m_window.Data()),
      m_literals(kLiteralCodes, 10), m_distances(kDistanceCodes, 8), m_codeLengths(kCodeLengthCodes, 7)
{
}

bool Deflate64Inflater::NextPiece()
{
    if (m_inputEnded)
        return false;
    m_inputLeft = m_pull(m_input);
    m_inputEnded = m_inputLeft == 0;
    return !m_inputEnded;
}

// Fills the buffer to at least 56 bits; past the end of the packed data with
// zero bits, counted as padding, so that using them shows as an overrun.
void Deflate64Inflater::Refill()
{
    if (m_bitCount >= 56)
        return;
    if (m_inputLeft >= 8) {
        uint64_t next;
        std::memcpy(&next, m_input, 8); // x86: little-endian, first byte lowest
        m_bits |= next << m_bitCount;
        const size_t bytes = (63 - m_bitCount) >> 3;
        m_input += bytes;
        m_inputLeft -= bytes;
        m_bitCount += static_cast<unsigned>(bytes) * 8;
        return;
    }
    while (m_bitCount < 56) {
        if (m_inputLeft == 0 && !NextPiece()) {
            m_padding += 8;
            m_bitCount += 8;
            continue;
        }
        m_bits |= uint64_t(*m_input++) << m_bitCount;
        --m_inputLeft;
        m_bitCount += 8;
    }
}

Deflate64Inflater::Result Deflate64Inflater::Inflate(size_t limit, const unsigned char*& out, size_t& count)
{
    limit = std::min(limit, kLargestPiece);
    // Keep the last 64 KiB in front of the piece, which always fits after them.
    if (m_at + limit > kWindow + kLargestPiece) {
        std::memmove(m_base, m_base + m_at - kWindow, kWindow);
        m_at = kWindow;
    }
    m_pieceStart = m_at;
    const size_t end = m_at + limit;
    bool sound = true;
    while (sound && m_at < end && m_state != State::Done && m_state != State::Failed) {
        switch (m_state) {
        case State::BlockHeader:
            sound = ReadBlockHeader();
            break;
        case State::Stored:
            sound = CopyStored(end);
            break;
        default:
            sound = DecodeCodes(end);
            break;
        }
    }
    out = m_base + m_pieceStart;
    count = m_at - m_pieceStart;
    m_producedBefore += count;
    if (!sound)
        m_state = State::Failed;
    if (m_state == State::Failed)
        return Result::BadData;
    return m_state == State::Done ? Result::End : Result::Full;
}

bool Deflate64Inflater::ReadBlockHeader()
{
    Refill();
    m_lastBlock = Take(1) != 0;
    switch (Take(2)) {
    case 0: { // stored: from the next byte, its length and that length's complement
        Drop(m_bitCount % 8);
        Refill();
        const uint32_t length = Take(16);
        const uint32_t complement = Take(16);
        if (Overrun() || length != (~complement & 0xFFFF))
            return false;
        m_storedLeft = length;
        m_state = State::Stored;
        return true;
    }
    case 1: { // the fixed code
        uint8_t lengths[kLiteralCodes + kDistanceCodes];
        std::fill(lengths, lengths + 144, uint8_t(8));
        std::fill(lengths + 144, lengths + 256, uint8_t(9));
        std::fill(lengths + 256, lengths + 280, uint8_t(7));
        std::fill(lengths + 280, lengths + kLiteralCodes, uint8_t(8));
        std::fill(lengths + kLiteralCodes, lengths + kLiteralCodes + kDistanceCodes, uint8_t(5));
        m_literals.Build(lengths, kLiteralCodes);
        m_distances.Build(lengths + kLiteralCodes, kDistanceCodes);
        m_state = State::Codes;
        return !Overrun();
    }
    case 2:
        m_state = State::Codes;
        return ReadCodeLengths();
    default:
        return false;
    }
}

// A dynamic block's header: the code lengths of its literal/length and
// distance codes, themselves coded.
bool Deflate64Inflater::ReadCodeLengths()
{
    const unsigned literalCount = Take(5) + 257;
    const unsigned distanceCount = Take(5) + 1;
    const unsigned codeLengthCount = Take(4) + 4;
    if (literalCount > kLengthCodes)
        return false;
    uint8_t codeLengthLengths[kCodeLengthCodes] = {};
    for (unsigned i = 0; i < codeLengthCount; ++i) {
        Refill();
        codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(Take(3));
    }
    if (!m_codeLengths.Build(codeLengthLengths, kCodeLengthCodes))
        return false;

    uint8_t lengths[kLengthCodes + kDistanceCodes];
    const unsigned total = literalCount + distanceCount;
    for (unsigned at = 0; at < total;) {
        Refill();
        const uint32_t entry = m_codeLengths.Lookup(m_bits);
        if (entry & HuffmanTable::kInvalid)
            return false;
        Drop(HuffmanTable::Length(entry));
        const unsigned symbol = HuffmanTable::Symbol(entry);
        if (symbol < 16) {
            lengths[at++] = static_cast<uint8_t>(symbol);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (symbol == 16) { // the previous length, 3 to 6 times
            if (at == 0)
                return false;
            value = lengths[at - 1];
            repeat = 3 + Take(2);
        } else if (symbol == 17) { // 3 to 10 zeros
            repeat = 3 + Take(3);
        } else { // 11 to 138 zeros
            repeat = 11 + Take(7);
        }
        if (repeat > total - at)
            return false;
        std::fill(lengths + at, lengths + at + repeat, value);
        at += repeat;
    }
    if (Overrun() || lengths[kEndOfBlock] == 0)
        return false;
    return m_literals.Build(lengths, literalCount) && m_distances.Build(lengths + literalCount, distanceCount);
}

bool Deflate64Inflater::CopyStored(size_t end)
{
    // First the whole bytes still in the bit buffer, then straight from the pieces.
    while (m_storedLeft > 0 && m_at < end && m_bitCount >= m_padding + 8) {
        m_base[m_at++] = static_cast<unsigned char>(Take(8));
        --m_storedLeft;
    }
    while (m_storedLeft > 0 && m_at < end) {
        if (m_padding > 0 || (m_inputLeft == 0 && !NextPiece()))
            return false; // the packed data ends inside the block
        // The buffer is empty; what a refill read ahead of it is taken here instead.
        m_bits = 0;
        const size_t count = std::min<size_t>({m_storedLeft, end - m_at, m_inputLeft});
        std::memcpy(m_base + m_at, m_input, count);
        m_at += count;
        m_input += count;
        m_inputLeft -= count;
        m_storedLeft -= static_cast<uint32_t>(count);
    }
    if (m_storedLeft == 0)
        EndBlock();
    return true;
}

void Deflate64Inflater::CopyMatch(size_t end)
{
    const size_t count = std::min(m_matchLeft, end - m_at);
    unsigned char* to = m_base + m_at;
    const unsigned char* from = to - m_matchDistance;
    if (m_matchDistance >= 8) {
        // Each eight bytes read lie wholly before the eight written.
        for (size_t done = 0; done < count; done += 8)
            std::memcpy(to + done, from + done, 8);
    } else if (m_matchDistance == 1) {
        std::memset(to, *from, count);
    } else {
        for (size_t done = 0; done < count; ++done)
            to[done] = from[done];
    }
    m_at += count;
    m_matchLeft -= count;
}

bool Deflate64Inflater::DecodeCodes(size_t end)
{
    if (m_matchLeft > 0) {
        CopyMatch(end);
        if (m_matchLeft > 0)
            return true;
    }
    while (m_at < end) {
        Refill();
        uint32_t entry = m_literals.Lookup(m_bits);
        if (entry & HuffmanTable::kInvalid)
            return false;
        Drop(HuffmanTable::Length(entry));
        unsigned symbol = HuffmanTable::Symbol(entry);
        if (symbol < 256) {
            if (Overrun())
                return false;
            m_base[m_at++] = static_cast<unsigned char>(symbol);
            continue;
        }
        if (symbol == kEndOfBlock) {
            EndBlock();
            return !Overrun();
        }
        symbol -= 257;
        if (symbol >= 29)
            return false;
        const size_t length = kLengthBase[symbol] + Take(kLengthExtra[symbol]);

        Refill();
        entry = m_distances.Lookup(m_bits);
        if (entry & HuffmanTable::kInvalid)
            return false;
        Drop(HuffmanTable::Length(entry));
        symbol = HuffmanTable::Symbol(entry);
        const size_t distance = kDistanceBase[symbol] + Take(kDistanceExtra[symbol]);
        if (Overrun() || distance > m_producedBefore + (m_at - m_pieceStart))
            return false; // reaching before the start of the contents
        m_tally.longMatches += length > 258;
        m_tally.farMatches += distance > 32768;
        m_matchLeft = length;
        m_matchDistance = distance;
        CopyMatch(end);
    }
    return true;
}
