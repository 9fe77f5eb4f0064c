// OpenPGP's ASCII armor (RFC 4880 section 6, RFC 9580 section 6):
// "-----BEGIN PGP <KIND>-----", header lines, a blank line, base64 lines,
// the CRC-24 line ("=" and four characters: checked where it is given,
// which RFC 9580 makes optional), "-----END PGP <KIND>-----". Plain C++.
#pragma once

#include "formats/openpgp_packets.h"

#include <string>
#include <string_view>

namespace openpgp {

enum class ArmorFault { None, NoArmor, BadLines, BadBase64, BadChecksum };

struct Armored {
    std::string kind; // "SIGNATURE", "PUBLIC KEY BLOCK", "MESSAGE", ...
    Bytes data;
};

// The first armored block in `text` (whatever is before its BEGIN line is
// passed over); `end` is where the text after its END line begins.
ArmorFault Dearmor(std::string_view text, Armored& armored, size_t* end = nullptr);

// The CRC-24 of RFC 4880 section 6.1.
uint32_t Crc24(const uint8_t* data, size_t size);

// A line without its trailing blanks, tabs and CR.
std::string_view WithoutTrailingBlanks(std::string_view line);

// Whether `text` begins (after blanks) with an armor line "-----BEGIN PGP ".
bool LooksArmored(std::string_view text);

} // namespace openpgp
