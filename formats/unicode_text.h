// UTF-8 and UTF-16 turned into each other, strictly, in plain C++.
#pragma once

#include <string>
#include <string_view>

namespace sfv {

// Appends the UTF-16 of `bytes` to `text`; false (text as far as decoded)
// when they are not well-formed UTF-8: overlong forms, surrogates, values
// past U+10FFFF and cut sequences are refused.
bool DecodeUtf8(std::string_view bytes, std::u16string& text);
// True when `bytes` are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
// Appends the UTF-8 of `text` to `bytes`; false when it holds half of a
// surrogate pair, which UTF-8 cannot carry.
bool EncodeUtf8(std::u16string_view text, std::string& bytes);

} // namespace sfv
