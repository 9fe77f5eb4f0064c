// HuffmanTable: the lookup table of one canonical Huffman code as deflate
// defines it (codes sent first bit first, lengths up to 15 bits), so that a
// symbol is found from the next bits of the stream in one or two reads
// rather than bit by bit.
#pragma once

#include "formats/platform.h"

#include <cstddef>
#include <cstdint>

class HuffmanTable {
public:
    // A table for codes of up to `symbols` symbols (at most 288, deflate's
    // largest alphabet), whose first level is indexed by `primaryBits` bits
    // (at most 10); longer codes go through a second level.
    // Raises the platform's out-of-memory error when its block cannot be had.
    HuffmanTable(unsigned symbols, unsigned primaryBits);

    // Builds the code whose lengths (0: symbol unused) are given, one per
    // symbol, at most the table's count of symbols. False for a code that
    // cannot exist (a length over 15, more codes of some length than the
    // shorter ones leave room for) and for one that leaves bit strings
    // unused, unless it has no symbol or one of one bit, as a block without
    // matches or with one distance may: those bit strings look up as invalid.
    bool Build(const uint8_t* lengths, unsigned count);

    // A looked-up entry: the symbol in the low 16 bits, the length of its
    // code in bits 16 to 20, or kInvalid for bits that start no code.
    static constexpr uint32_t kInvalid = uint32_t(1) << 25;
    static unsigned Symbol(uint32_t entry) { return entry & 0xFFFF; }
    static unsigned Length(uint32_t entry) { return (entry >> 16) & 0x1F; }

    // The entry for the code that begins at the low bit of `bits` (at least
    // 15 bits, first bit of the stream lowest).
    uint32_t Lookup(uint64_t bits) const
    {
        const uint32_t entry = m_entries[static_cast<uint32_t>(bits) & m_primaryMask];
        if ((entry & kLink) == 0)
            return entry;
        const uint32_t subMask = (uint32_t(1) << Length(entry)) - 1;
        return m_entries[Symbol(entry) + (static_cast<uint32_t>(bits >> m_primaryBits) & subMask)];
    }

private:
    // A first-level entry that leads to a second-level table: its start in
    // the low 16 bits, the count of further bits that index it in bits 16-20.
    static constexpr uint32_t kLink = uint32_t(1) << 24;

    unsigned m_symbols;
    unsigned m_primaryBits;
    uint32_t m_primaryMask;
    size_t m_capacity; // entries: the first level and the most that second levels can take
    ByteBlock m_block;
    uint32_t* m_entries;
};
