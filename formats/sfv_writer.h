// Writing SFV files as the most checkers read them: UTF-8 without a byte
// order mark (one sticks to the first name in some checkers), CR LF line
// ends, a comment line first, then "name 8HEX" per entry. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sfv {

struct ExportEntry {
    std::u16string_view name;
    uint32_t crc = 0;
};

// Why a name cannot be carried by an SFV file.
enum class NameRefusal {
    None,
    LineBreak,     // holds CR or LF: it would end its line
    CommentMark,   // begins with ";": it would read as a comment
    Empty,         // nothing to write
    HalfSurrogate, // half of a surrogate pair, which UTF-8 cannot carry
};

struct WriteResult {
    NameRefusal refusal = NameRefusal::None;
    size_t refusedEntry = 0; // the index of the entry refused
    std::string bytes;       // the whole file; empty when refused
};

// The SFV file: "; " and `comment` (its line breaks made blanks, halves of
// surrogate pairs made U+FFFD), then each entry in order, the name, one
// blank and the CRC-32 as eight upper-case hex digits (a name that would
// read back as the tagged form "CRC32 (x) = 8HEX" is written in that form).
// Refuses at the first name that SFV cannot carry. Raises only std::bad_alloc.
WriteResult WriteSfv(std::u16string_view comment, const std::vector<ExportEntry>& entries);

} // namespace sfv
