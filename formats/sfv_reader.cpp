#include "formats/sfv_reader.h"

#include "formats/file_names.h"
#include "formats/unicode_text.h"

namespace sfv {

namespace {

constexpr size_t kHexDigits = 8;

bool IsBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

// The value of `digits` (exactly eight hex digits, either case); false when
// they are not.
bool ParseHex(std::u16string_view digits, uint32_t& value)
{
    if (digits.size() != kHexDigits)
        return false;
    value = 0;
    for (char16_t unit : digits) {
        uint32_t digit = 0;
        if (unit >= u'0' && unit <= u'9')
            digit = unit - u'0';
        else if (unit >= u'a' && unit <= u'f')
            digit = unit - u'a' + 10;
        else if (unit >= u'A' && unit <= u'F')
            digit = unit - u'A' + 10;
        else
            return false;
        value = (value << 4) | digit;
    }
    return true;
}

char16_t Upper(char16_t unit)
{
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t at = 0; at < prefix.size(); ++at)
        if (Upper(text[at]) != prefix[at])
            return false;
    return true;
}

// One decoded line, its line end taken off, told as an entry, a bad line
// or nothing (a comment or a blank line).
void ParseLine(std::u16string_view line, int number, ReadResult& result)
{
    // Blanks after the checksum belong to no name.
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    if (line.empty() || line.front() == u';')
        return;
    Entry entry;
    entry.line = number;
    bool found = false;
    // "CRC32 (name) = 8hex", as BSD-style checksum tools write it.
    constexpr std::u16string_view kTagStart = u"CRC32 (";
    constexpr std::u16string_view kTagEnd = u") = ";
    if (StartsWithFolded(line, kTagStart) && line.size() >= kTagStart.size() + kTagEnd.size() + kHexDigits) {
        const size_t nameEnd = line.size() - kHexDigits - kTagEnd.size();
        if (line.substr(nameEnd, kTagEnd.size()) == kTagEnd && ParseHex(line.substr(line.size() - kHexDigits), entry.crc)) {
            entry.name = line.substr(kTagStart.size(), nameEnd - kTagStart.size());
            entry.tagged = true;
            found = true;
        }
    }
    // "name 8hex": split from the end, the name keeps every other blank.
    if (!found && line.size() > kHexDigits && IsBlank(line[line.size() - kHexDigits - 1]) &&
        ParseHex(line.substr(line.size() - kHexDigits), entry.crc)) {
        entry.name = line.substr(0, line.size() - kHexDigits - 1);
        found = true;
    }
    if (!found) {
        result.badLines.push_back({number, LineFault::NotAnEntry});
        return;
    }
    const LineFault fault = CheckName(entry.name);
    if (fault != LineFault::NotAnEntry) {
        result.badLines.push_back({number, fault});
        return;
    }
    result.entries.push_back(std::move(entry));
}

// Calls `take(line, number)` for each line of `text`, split at LF with the
// CRs before it taken off; a last line without LF counts too.
template <typename Text, typename Unit, typename Take>
void ForEachLine(Text text, Unit lineFeed, Unit carriageReturn, Take take)
{
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(lineFeed, start);
        const size_t next = end == Text::npos ? text.size() : end + 1;
        if (end == Text::npos)
            end = text.size();
        size_t stop = end;
        while (stop > start && text[stop - 1] == carriageReturn)
            --stop;
        take(text.substr(start, stop - start), ++number);
        start = next;
    }
}

void ReadUtf16(std::string_view bytes, bool bigEndian, ReadResult& result)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<uint8_t>(bytes[at]);
        const auto second = static_cast<uint8_t>(bytes[at + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    int last = 0;
    ForEachLine(std::u16string_view(units), u'\n', u'\r', [&](std::u16string_view line, int number) {
        ParseLine(line, number, result);
        last = number;
    });
    // A unit cut in half: the file ends inside its last line, or begins one.
    if (bytes.size() % 2 != 0) {
        const bool ownLine = units.empty() || units.back() == u'\n';
        const int line = ownLine ? last + 1 : last;
        if (!result.entries.empty() && result.entries.back().line == line)
            result.entries.pop_back();
        if (!result.badLines.empty() && result.badLines.back().line == line)
            result.badLines.pop_back();
        result.badLines.push_back({line, LineFault::NotDecodable});
    }
}

void ReadEightBit(std::string_view bytes, bool utf8, AnsiDecoder decodeAnsi, ReadResult& result)
{
    std::u16string text;
    ForEachLine(bytes, '\n', '\r', [&](std::string_view line, int number) {
        text.clear();
        if (!(utf8 ? DecodeUtf8(line, text) : decodeAnsi(line, text)))
            result.badLines.push_back({number, LineFault::NotDecodable});
        else
            ParseLine(text, number, result);
    });
}

bool StartsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

LineFault CheckName(std::u16string_view name)
{
    switch (names::CheckListedName(name)) {
    case names::NameFault::None:
        return LineFault::NotAnEntry;
    case names::NameFault::Empty:
        return LineFault::NameEmpty;
    case names::NameFault::Absolute:
        return LineFault::NameAbsolute;
    case names::NameFault::Drive:
        return LineFault::NameDrive;
    case names::NameFault::Parent:
        return LineFault::NameParent;
    case names::NameFault::EmptyPart:
        return LineFault::NameEmptyComponent;
    case names::NameFault::Device:
        return LineFault::NameDevice;
    case names::NameFault::InvalidCharacter:
        break;
    }
    return LineFault::NameInvalidCharacter;
}

ReadResult ReadSfv(std::string_view bytes, AnsiDecoder decodeAnsi)
{
    ReadResult result;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        result.encoding = Encoding::Utf8Bom;
        ReadEightBit(bytes.substr(3), true, decodeAnsi, result);
    } else if (StartsWith(bytes, "\xFF\xFE")) {
        result.encoding = Encoding::Utf16LeBom;
        ReadUtf16(bytes.substr(2), false, result);
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        result.encoding = Encoding::Utf16BeBom;
        ReadUtf16(bytes.substr(2), true, result);
    } else {
        const bool utf8 = IsUtf8(bytes);
        result.encoding = utf8 ? Encoding::Utf8 : Encoding::Ansi;
        ReadEightBit(bytes, utf8, decodeAnsi, result);
    }
    return result;
}

} // namespace sfv
