#include "formats/unicode_text.h"

#include <cstdint>

namespace sfv {

namespace {

// The code point of the sequence at `at`, advancing `at`; false when it is
// not well formed.
bool NextCodePoint(std::string_view bytes, size_t& at, char32_t& point)
{
    const auto lead = static_cast<uint8_t>(bytes[at]);
    if (lead < 0x80) {
        point = lead;
        ++at;
        return true;
    }
    size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        least = 0x10000;
    } else {
        return false;
    }
    if (bytes.size() - at < length)
        return false;
    for (size_t next = 1; next < length; ++next) {
        const auto trail = static_cast<uint8_t>(bytes[at + next]);
        if ((trail & 0xC0) != 0x80)
            return false;
        point = (point << 6) | (trail & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        return false;
    at += length;
    return true;
}

} // namespace

bool DecodeUtf8(std::string_view bytes, std::u16string& text)
{
    text.reserve(text.size() + bytes.size());
    for (size_t at = 0; at < bytes.size();) {
        if (static_cast<uint8_t>(bytes[at]) < 0x80) {
            text.push_back(static_cast<char16_t>(bytes[at++]));
            continue;
        }
        char32_t point = 0;
        if (!NextCodePoint(bytes, at, point))
            return false;
        if (point < 0x10000) {
            text.push_back(static_cast<char16_t>(point));
        } else {
            point -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        }
    }
    return true;
}

bool IsUtf8(std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        // Runs of ASCII, the bulk of most lists, eight bytes at a time.
        while (bytes.size() - at >= 8) {
            uint64_t word = 0;
            for (size_t byte = 0; byte < 8; ++byte)
                word |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at + byte])) << (8 * byte);
            if ((word & 0x8080808080808080ULL) != 0)
                break;
            at += 8;
        }
        if (at == bytes.size())
            break;
        char32_t point = 0;
        if (!NextCodePoint(bytes, at, point))
            return false;
    }
    return true;
}

bool EncodeUtf8(std::u16string_view text, std::string& bytes)
{
    for (size_t at = 0; at < text.size(); ++at) {
        char32_t point = text[at];
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (at + 1 == text.size() || text[at + 1] < 0xDC00 || text[at + 1] > 0xDFFF)
                return false;
            point = 0x10000 + ((point - 0xD800) << 10) + (text[++at] - 0xDC00);
        } else if (point >= 0xDC00 && point <= 0xDFFF) {
            return false;
        }
        if (point < 0x80) {
            bytes.push_back(static_cast<char>(point));
        } else if (point < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | (point >> 6)));
            bytes.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else if (point < 0x10000) {
            bytes.push_back(static_cast<char>(0xE0 | (point >> 12)));
            bytes.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xF0 | (point >> 18)));
            bytes.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (point & 0x3F)));
        }
    }
    return true;
}

} // namespace sfv
