// A digest as people copy it from a download page or a tool's output and
// paste it: the hex digits alone (in either case, blanks anywhere, as pages
// group them), "sha256:HEX" or "SHA256=HEX", a line of a digest list
// ("HEX  name", "HEX *name") or a BSD tag line ("SHA256 (name) = HEX").
// The algorithm is the one its length tells (8 hex digits CRC-32, 32 MD5,
// 40 SHA-1, 64 SHA-256, 96 SHA-384, 128 SHA-512); a tag must agree with it.
// Plain C++.
#pragma once

#include "formats/digest_algorithm.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace digests {

struct PastedDigest {
    bool isCrc = false;  // a CRC-32: `crc`; else `digest`
    uint32_t crc = 0;
    Digest digest;
    std::u16string name; // the file name a list's line gives; empty when none
};

// The digest `text` holds, or nothing when it holds none of these forms, or
// more than one line of a list, or a tag that names another algorithm than
// its digits' length.
std::optional<PastedDigest> ReadPastedDigest(std::u16string_view text);

namespace pasted {
// Whether pasted text's `unit` is a blank to the reader: line ends, no-break
// and ideographic spaces, a byte order mark, a zero-width space.
bool IsBlank(char16_t unit);
} // namespace pasted

} // namespace digests
