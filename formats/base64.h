// Base64 (RFC 4648's standard alphabet) as signatures and keys carry it:
// strict, as libsodium and OpenSSH read it. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace signed_lists {

using Bytes = std::vector<uint8_t>;

// Decodes `text` whole: its length a multiple of four, "=" only as the last
// one or two characters, unused bits zero, nothing else (no blanks). False
// when it is not such a text.
bool DecodeBase64(std::string_view text, Bytes& bytes);
// `bytes` encoded; `padded` false leaves out the closing "=" (as OpenSSH's
// SHA256: fingerprints do).
std::string EncodeBase64(const Bytes& bytes, bool padded = true);

// Armor: a `begin` line, base64 over any number of lines, an `end` line
// that ends the text (blanks around lines and the text left out).
enum class Armor {
    Missing, // the text does not begin with `begin`
    Broken,  // no `end` last, or the base64 does not decode
    Read,
};
Armor ReadArmored(std::string_view text, std::string_view begin, std::string_view end, Bytes& bytes);

} // namespace signed_lists
