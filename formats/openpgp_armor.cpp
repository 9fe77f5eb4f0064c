#include "formats/openpgp_armor.h"

#include "formats/base64.h"
#include "formats/text_lines.h"

namespace openpgp {
namespace {

constexpr std::string_view kBegin = "-----BEGIN PGP ";
constexpr std::string_view kDashes = "-----";

// The kind named by "-----BEGIN PGP <KIND>-----" or the END line's form.
bool KindOf(std::string_view line, std::string_view start, std::string& kind)
{
    line = WithoutTrailingBlanks(line);
    if (line.size() < start.size() + kDashes.size() || line.compare(0, start.size(), start) != 0 ||
        line.compare(line.size() - kDashes.size(), kDashes.size(), kDashes) != 0)
        return false;
    kind.assign(line.substr(start.size(), line.size() - start.size() - kDashes.size()));
    return !kind.empty();
}

// The next line of `text` at `at`, without its LF; `at` moves past it.
bool NextLine(std::string_view text, size_t& at, std::string_view& line)
{
    if (at >= text.size())
        return false;
    const size_t lf = text.find('\n', at);
    const size_t stop = lf == std::string_view::npos ? text.size() : lf;
    line = text.substr(at, stop - at);
    at = lf == std::string_view::npos ? text.size() : lf + 1;
    return true;
}

} // namespace

std::string_view WithoutTrailingBlanks(std::string_view line)
{
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

uint32_t Crc24(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xB704CE;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t(data[i]) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000)
                crc ^= 0x1864CFB;
        }
    }
    return crc & 0xFFFFFF;
}

bool LooksArmored(std::string_view text)
{
    return signed_lists::StartsWith(signed_lists::Trimmed(text), kBegin);
}

ArmorFault Dearmor(std::string_view text, Armored& armored, size_t* end)
{
    armored = Armored();
    size_t at = 0;
    std::string_view line;
    for (;;) {
        if (!NextLine(text, at, line))
            return ArmorFault::NoArmor;
        if (KindOf(line, kBegin, armored.kind))
            break;
    }
    // Header lines ("Key: value") up to the blank line.
    for (;;) {
        if (!NextLine(text, at, line))
            return ArmorFault::BadLines;
        line = WithoutTrailingBlanks(line);
        if (line.empty())
            break;
        if (line.find(": ") == std::string_view::npos)
            return ArmorFault::BadLines;
    }
    std::string base64;
    std::string_view checksum;
    const std::string endLine = "-----END PGP " + armored.kind + "-----";
    for (;;) {
        if (!NextLine(text, at, line))
            return ArmorFault::BadLines;
        line = WithoutTrailingBlanks(line);
        if (line == endLine)
            break;
        if (!checksum.empty())
            return ArmorFault::BadLines; // the checksum is the last line before END
        if (!line.empty() && line[0] == '=' && line.size() == 5)
            checksum = line.substr(1);
        else
            base64.append(line);
    }
    if (!signed_lists::DecodeBase64(base64, armored.data) || armored.data.empty())
        return ArmorFault::BadBase64;
    if (!checksum.empty()) {
        Bytes crc;
        if (!signed_lists::DecodeBase64(checksum, crc) || crc.size() != 3)
            return ArmorFault::BadBase64;
        const uint32_t given = (uint32_t(crc[0]) << 16) | (uint32_t(crc[1]) << 8) | crc[2];
        if (given != Crc24(armored.data.data(), armored.data.size()))
            return ArmorFault::BadChecksum;
    }
    if (end)
        *end = at;
    return ArmorFault::None;
}

} // namespace openpgp
