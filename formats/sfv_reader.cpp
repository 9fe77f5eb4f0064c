#include "formats/sfv_reader.h"

#include "formats/file_names.h"
#include "formats/list_lines.h"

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
    result.encoding = ReadListLines(
        bytes, decodeAnsi, [&](std::u16string_view line, int number) { ParseLine(line, number, result); },
        [&](int number) { result.badLines.push_back({number, LineFault::NotDecodable}); });
    return result;
}

} // namespace sfv
