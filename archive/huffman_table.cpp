#include "archive/huffman_table.h"

#include <algorithm>

namespace {

constexpr unsigned kLongestCode = 15;
constexpr unsigned kWidestPrimary = 10;
constexpr unsigned kMostSymbols = 288;

uint32_t Reversed(uint32_t code, unsigned length)
{
    uint32_t reversed = 0;
    for (unsigned bit = 0; bit < length; ++bit, code >>= 1)
        reversed = (reversed << 1) | (code & 1);
    return reversed;
}

// Each second-level table belongs to one first-level prefix and holds at
// least one code of its own longest length, so there are at most as many of
// them as symbols, each of at most 2^(15 - primaryBits) entries.
size_t CapacityFor(unsigned symbols, unsigned primaryBits)
{
    return (size_t(1) << primaryBits) + (size_t(symbols) << (kLongestCode - primaryBits));
}

} // namespace

HuffmanTable::HuffmanTable(unsigned symbols, unsigned primaryBits)
    : m_symbols(std::min(symbols, kMostSymbols)), m_primaryBits(std::min(primaryBits, kWidestPrimary)),
      m_primaryMask((uint32_t(1) << m_primaryBits) - 1), m_capacity(CapacityFor(m_symbols, m_primaryBits)), m_block(m_capacity * sizeof(uint32_t)),
      m_entries(reinterpret_cast<uint32_t*>(m_block.Data()))
{
    std::fill(m_entries, m_entries + (size_t(1) << m_primaryBits), kInvalid);
}

bool HuffmanTable::Build(const uint8_t* lengths, unsigned count)
{
    count = std::min(count, m_symbols);
    unsigned perLength[kLongestCode + 1] = {};
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        if (lengths[symbol] > kLongestCode)
            return false;
        ++perLength[lengths[symbol]];
    }
    perLength[0] = 0;
    // Each length doubles the bit strings left; the codes of that length take theirs.
    int32_t left = 1;
    unsigned used = 0;
    for (unsigned length = 1; length <= kLongestCode; ++length) {
        left = left * 2 - static_cast<int32_t>(perLength[length]);
        used += perLength[length];
        if (left < 0)
            return false;
    }
    // Bit strings left over are allowed only where a code has no symbol or
    // one, of one bit.
    if (left > 0 && used > 1)
        return false;
    if (left > 0 && used == 1 && perLength[1] != 1)
        return false;
    // The first code of each length, as deflate assigns them.
    uint32_t next[kLongestCode + 1] = {};
    for (unsigned length = 1, code = 0; length <= kLongestCode; ++length) {
        code = (code + perLength[length - 1]) << 1;
        next[length] = code;
    }

    const size_t primarySize = size_t(1) << m_primaryBits;
    std::fill(m_entries, m_entries + primarySize, kInvalid);
    // Codes up to the first level's width fill every first-level entry that
    // their bits begin; longer ones note the widest second level their prefix needs.
    uint16_t reversed[kMostSymbols];
    uint8_t longest[size_t(1) << kWidestPrimary] = {};
    bool anyLong = false;
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        const unsigned length = lengths[symbol];
        if (length == 0)
            continue;
        reversed[symbol] = static_cast<uint16_t>(Reversed(next[length]++, length));
        if (length <= m_primaryBits) {
            const uint32_t entry = symbol | length << 16;
            for (size_t at = reversed[symbol]; at < primarySize; at += size_t(1) << length)
                m_entries[at] = entry;
        } else {
            uint8_t& widest = longest[reversed[symbol] & m_primaryMask];
            widest = static_cast<uint8_t>(std::max<unsigned>(widest, length));
            anyLong = true;
        }
    }
    if (!anyLong)
        return true;
    size_t filled = primarySize;
    for (size_t prefix = 0; prefix < primarySize; ++prefix) {
        if (longest[prefix] == 0)
            continue;
        const unsigned subBits = longest[prefix] - m_primaryBits;
        m_entries[prefix] = kLink | static_cast<uint32_t>(subBits) << 16 | static_cast<uint32_t>(filled);
        std::fill(m_entries + filled, m_entries + filled + (size_t(1) << subBits), kInvalid);
        filled += size_t(1) << subBits;
    }
    for (unsigned symbol = 0; symbol < count; ++symbol) {
        const unsigned length = lengths[symbol];
        if (length <= m_primaryBits)
            continue;
        const uint32_t link = m_entries[reversed[symbol] & m_primaryMask];
        const size_t subSize = size_t(1) << Length(link);
        const uint32_t entry = symbol | length << 16;
        for (size_t at = reversed[symbol] >> m_primaryBits; at < subSize; at += size_t(1) << (length - m_primaryBits))
            m_entries[Symbol(link) + at] = entry;
    }
    return true;
}
