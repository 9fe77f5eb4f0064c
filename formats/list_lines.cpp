#include "formats/list_lines.h"

#include "formats/unicode_text.h"

#include <cstdint>

namespace sfv {

namespace {

// Calls `take(line, number, last)` for each line of `text`, split at LF with
// the CRs before it taken off; `last` for a last line without LF.
template <typename Text, typename Unit, typename Take>
int ForEachLine(Text text, Unit lineFeed, Unit carriageReturn, Take take)
{
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(lineFeed, start);
        const bool unterminated = end == Text::npos;
        const size_t next = unterminated ? text.size() : end + 1;
        if (unterminated)
            end = text.size();
        size_t stop = end;
        while (stop > start && text[stop - 1] == carriageReturn)
            --stop;
        take(text.substr(start, stop - start), ++number, unterminated);
        start = next;
    }
    return number;
}

void ReadUtf16(std::string_view bytes, bool bigEndian, const std::function<void(std::u16string_view, int)>& take,
               const std::function<void(int)>& undecodable)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<uint8_t>(bytes[at]);
        const auto second = static_cast<uint8_t>(bytes[at + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    // A unit cut in half: the file ends inside its last line, or begins one.
    const bool cut = bytes.size() % 2 != 0;
    const int lines = ForEachLine(std::u16string_view(units), u'\n', u'\r',
                                  [&](std::u16string_view line, int number, bool unterminated) {
                                      if (cut && unterminated)
                                          undecodable(number);
                                      else
                                          take(line, number);
                                  });
    if (cut && (units.empty() || units.back() == u'\n'))
        undecodable(lines + 1);
}

void ReadEightBit(std::string_view bytes, bool utf8, AnsiDecoder decodeAnsi,
                  const std::function<void(std::u16string_view, int)>& take, const std::function<void(int)>& undecodable)
{
    std::u16string text;
    ForEachLine(bytes, '\n', '\r', [&](std::string_view line, int number, bool) {
        text.clear();
        if (!(utf8 ? DecodeUtf8(line, text) : decodeAnsi(line, text)))
            undecodable(number);
        else
            take(text, number);
    });
}

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

Encoding ReadListLines(std::string_view bytes, AnsiDecoder decodeAnsi,
                       const std::function<void(std::u16string_view line, int number)>& take,
                       const std::function<void(int number)>& undecodable)
{
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        ReadEightBit(bytes.substr(3), true, decodeAnsi, take, undecodable);
        return Encoding::Utf8Bom;
    }
    if (StartsWith(bytes, "\xFF\xFE")) {
        ReadUtf16(bytes.substr(2), false, take, undecodable);
        return Encoding::Utf16LeBom;
    }
    if (StartsWith(bytes, "\xFE\xFF")) {
        ReadUtf16(bytes.substr(2), true, take, undecodable);
        return Encoding::Utf16BeBom;
    }
    const bool utf8 = IsUtf8(bytes);
    ReadEightBit(bytes, utf8, decodeAnsi, take, undecodable);
    return utf8 ? Encoding::Utf8 : Encoding::Ansi;
}

} // namespace sfv
