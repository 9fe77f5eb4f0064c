// The system's ANSI code page, the one thing an SFV file's reading needs
// from the system: a list without byte order mark that is not UTF-8 was
// written in it (code page 936 on a Chinese Windows). This build's own
// implementation lives beside it (ansi_decoder_win32.cpp on Windows); a
// build for another system supplies its own.
#pragma once

#include <string>
#include <string_view>

namespace sfv {

// Appends the UTF-16 of `bytes` in the ANSI code page to `text`; false when
// they are not valid there. Fits sfv::AnsiDecoder.
bool DecodeAnsi(std::string_view bytes, std::u16string& text);
// The ANSI code page's number.
unsigned AnsiCodePage();

} // namespace sfv
