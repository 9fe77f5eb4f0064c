#include "formats/base64.h"

#include "formats/text_lines.h"

namespace signed_lists {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool DecodeBase64(std::string_view text, Bytes& bytes)
{
    bytes.clear();
    if (text.size() % 4 != 0)
        return false;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    const size_t digits = text.size() - padding;
    bytes.reserve(digits * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int value = ValueOf(text[i]);
        if (value < 0)
            return false;
        buffer = (buffer << 6 | static_cast<uint32_t>(value)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    // What is left over is padding's bits: zero in a canonical text.
    return (buffer & ((1u << bits) - 1)) == 0;
}

std::string EncodeBase64(const Bytes& bytes, bool padded)
{
    std::string text;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = static_cast<uint32_t>(bytes[i]) << 16 | static_cast<uint32_t>(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6)
            text.push_back(kAlphabet[(v >> shift) & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest != 0) {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (rest == 2)
            v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        text.push_back(kAlphabet[(v >> 18) & 63]);
        text.push_back(kAlphabet[(v >> 12) & 63]);
        if (rest == 2)
            text.push_back(kAlphabet[(v >> 6) & 63]);
        if (padded)
            text.append(3 - rest, '=');
    }
    return text;
}

Armor ReadArmored(std::string_view text, std::string_view begin, std::string_view end, Bytes& bytes)
{
    const std::vector<std::string_view> lines = SplitLines(Trimmed(text));
    if (lines.empty() || Trimmed(lines.front()) != begin)
        return Armor::Missing;
    std::string armored;
    size_t i = 1;
    for (; i < lines.size() && Trimmed(lines[i]) != end; ++i)
        armored += Trimmed(lines[i]);
    return i + 1 == lines.size() && DecodeBase64(armored, bytes) ? Armor::Read : Armor::Broken;
}

} // namespace signed_lists
