// The lines of a checksum list file (an SFV file, a digest list), decoded as
// the tools that write them encode them: a byte order mark (UTF-8, UTF-16LE,
// UTF-16BE); without one, UTF-8 when the bytes are valid UTF-8, else the
// system's ANSI code page. Plain C++: the ANSI code page is handed in.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace sfv {

// How the file's bytes were read.
enum class Encoding {
    Utf8,       // no byte order mark, the bytes valid UTF-8
    Utf8Bom,    // EF BB BF
    Utf16LeBom, // FF FE
    Utf16BeBom, // FE FF
    Ansi,       // no byte order mark and not UTF-8: the system's ANSI code page
};

// Appends the UTF-16 of `bytes` read in the system's ANSI code page to
// `text`; false when they are not valid there.
using AnsiDecoder = bool (*)(std::string_view bytes, std::u16string& text);

// Calls `take(line, number)` for each line of the file, numbered from 1,
// its line end taken off (LF with the CRs before it: CR LF, LF, CR CR LF; a
// last line without one counts too), and `undecodable(number)` instead for a
// line whose bytes are not valid in the file's encoding (a UTF-16 unit cut
// in half included). Returns the encoding. Raises only std::bad_alloc.
Encoding ReadListLines(std::string_view bytes, AnsiDecoder decodeAnsi,
                       const std::function<void(std::u16string_view line, int number)>& take,
                       const std::function<void(int number)>& undecodable);

} // namespace sfv
