// Writing SFV files as the most checkers read them: UTF-8 without a byte
// order mark (one sticks to the first name in some checkers), CR LF line
// ends, a comment line first, then "name 8HEX" per entry. Every name the
// reader takes (formats/file_names) is written so that it reads back as
// itself. Plain C++.
#pragma once

#include "formats/sfv_reader.h"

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
    Empty,         // nothing to write, or blanks only
    HalfSurrogate, // half of a surrogate pair, in a list that is UTF-8 alone (a digest list)
    Unsafe,        // a name the reader would not open (`fault` tells why)
};

// Whether a list's line can carry `name` so that the reader (CheckName,
// formats/file_names) takes it back: a line break would end the line, and
// a name the reader refuses is Unsafe, `fault` then saying why. Every list
// writer asks here.
NameRefusal RefusalOf(std::u16string_view name, LineFault& fault);

struct WriteResult {
    NameRefusal refusal = NameRefusal::None;
    LineFault fault = LineFault::NotAnEntry; // for Unsafe: the reader's reason
    size_t refusedEntry = 0;                 // the index of the entry refused
    std::string bytes;                       // the whole file; empty when refused
};

// The SFV file: "; " and `comment` (its line breaks made blanks), then each
// entry in order, the name, one blank and the CRC-32 as eight upper-case hex
// digits. A name that would read back otherwise in that form (one that
// begins with ";", which would read as a comment, or reads as the tagged
// form "CRC32 (x) = 8HEX") is written in the tagged form, which reads back
// as itself. A name holding half of a surrogate pair, which UTF-8 cannot
// carry (NTFS names may), makes the whole file UTF-16LE with its byte
// order mark, which the reader reads too. Refuses at the first name that
// the reader would not take. Raises only std::bad_alloc.
WriteResult WriteSfv(std::u16string_view comment, const std::vector<ExportEntry>& entries);

} // namespace sfv
