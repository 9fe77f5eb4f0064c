// Deflate64Inflater: decodes Deflate64, ZIP's method 9: deflate with a
// 64 KiB window, where length code 285 means 3 plus 16 extra bits (up to
// 65,538 bytes) and distance codes 30 and 31, with 14 extra bits, reach back
// 65,536 bytes. Packed data is pulled piece by piece from the caller; the
// contents come out through one fixed buffer (the window included) whatever
// the stream's length, and never more at a time than asked for, so that the
// caller can stop a stream at any byte.
#pragma once

#include "archive/huffman_table.h"
#include "formats/platform.h"

#include <cstddef>
#include <cstdint>
#include <functional>

class Deflate64Inflater {
public:
    // Hands over the next piece of packed data: points `bytes` at it and
    // returns its length; 0 when there is no more. A piece stays valid until
    // the next call.
    using Pull = std::function<size_t(const unsigned char*& bytes)>;

    // The most contents one call hands out.
    static constexpr size_t kLargestPiece = size_t(256) << 10;

    enum class Result {
        Full,    // as many bytes as asked for came out; the stream goes on
        End,     // the stream's last block ended
        BadData, // the stream is corrupt, or its packed data ended before it did
    };

    // Raises the platform's out-of-memory error when its buffers cannot be had.
    explicit Deflate64Inflater(Pull pull);

    // Decodes up to `limit` bytes (at most kLargestPiece) of contents and
    // points `out` at them, `count` bytes, valid until the next call. For End
    // and BadData, `count` holds what came out before the end or the fault.
    Result Inflate(size_t limit, const unsigned char*& out, size_t& count);

    // Once the stream has ended: the whole bytes of the pieces pulled so far
    // that it did not use.
    uint64_t UnusedInput() const { return (m_bitCount - m_padding) / 8 + m_inputLeft; }

    // The matches decoded so far that deflate could not express: longer than
    // 258 bytes, or reaching back more than 32 KiB.
    struct Tally {
        uint64_t longMatches = 0;
        uint64_t farMatches = 0;
    };
    const Tally& Counts() const { return m_tally; }

private:
    enum class State { BlockHeader, Stored, Codes, Done, Failed };

    // The bit buffer: the stream's next bits, first bit lowest.
    void Refill();
    bool NextPiece();
    uint32_t Bits(unsigned count) const { return static_cast<uint32_t>(m_bits) & ((uint32_t(1) << count) - 1); }
    void Drop(unsigned count)
    {
        m_bits >>= count;
        m_bitCount -= count;
    }
    uint32_t Take(unsigned count)
    {
        const uint32_t bits = Bits(count);
        Drop(count);
        return bits;
    }
    // True once bits past the end of the packed data have been used.
    bool Overrun() const { return m_bitCount < m_padding; }

    bool ReadBlockHeader();
    bool ReadCodeLengths();
    bool CopyStored(size_t end);
    bool DecodeCodes(size_t end);
    void CopyMatch(size_t end);
    void EndBlock() { m_state = m_lastBlock ? State::Done : State::BlockHeader; }

    Pull m_pull;
    const unsigned char* m_input = nullptr;
    size_t m_inputLeft = 0;
    bool m_inputEnded = false;

    uint64_t m_bits = 0;
    unsigned m_bitCount = 0;
    unsigned m_padding = 0; // zero bits added to the buffer past the end of the packed data

    ByteBlock m_window; // the last 64 KiB of contents, then the piece being decoded
    unsigned char* m_base;
    size_t m_at = 0;           // where the next byte of contents goes
    uint64_t m_producedBefore = 0; // contents handed out before this call's piece
    size_t m_pieceStart = 0;

    HuffmanTable m_literals;
    HuffmanTable m_distances;
    HuffmanTable m_codeLengths;

    State m_state = State::BlockHeader;
    bool m_lastBlock = false;
    uint32_t m_storedLeft = 0;
    size_t m_matchLeft = 0;    // a match cut by the end of a piece: what is left of it
    size_t m_matchDistance = 0;
    Tally m_tally;
};
