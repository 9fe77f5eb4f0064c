#include "formats/sfv_reader.h"

#include "formats/list_lines.h"

namespace sfv {

namespace {

constexpr size_t kHexDigits = 8;

bool IsBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

bool IsSeparator(char16_t unit)
{
    return unit == u'\\' || unit == u'/';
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

// A component the system takes for a device wherever it stands: the part
// before its first dot, less trailing blanks, is CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, or COM or LPT with a digit from 1 to 9 (superscripts too).
bool IsDevice(std::u16string_view component)
{
    std::u16string_view stem = component.substr(0, component.find(u'.'));
    while (!stem.empty() && stem.back() == u' ')
        stem.remove_suffix(1);
    // No device name is longer than seven characters: most names stop here.
    constexpr size_t kLongest = 7;
    if (stem.size() < 3 || stem.size() > kLongest)
        return false;
    char16_t upper[kLongest];
    for (size_t at = 0; at < stem.size(); ++at)
        upper[at] = Upper(stem[at]);
    const std::u16string_view name(upper, stem.size());
    for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"})
        if (name == device)
            return true;
    if (name.size() != 4 || (name.substr(0, 3) != u"COM" && name.substr(0, 3) != u"LPT"))
        return false;
    const char16_t number = name[3];
    return (number >= u'1' && number <= u'9') || number == u'\u00B9' || number == u'\u00B2' || number == u'\u00B3';
}

bool IsInvalidInName(char16_t unit)
{
    switch (unit) {
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
    case 0x7F:
        return true;
    default:
        return unit < 0x20;
    }
}

LineFault CheckComponent(std::u16string_view component)
{
    if (component.empty())
        return LineFault::NameEmptyComponent;
    if (component.find_first_not_of(u". ") == std::u16string_view::npos)
        return component.find(u'.') == std::u16string_view::npos ? LineFault::NameEmpty : LineFault::NameParent;
    for (char16_t unit : component)
        if (IsInvalidInName(unit))
            return LineFault::NameInvalidCharacter;
    return IsDevice(component) ? LineFault::NameDevice : LineFault::NotAnEntry;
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
    if (name.find_first_not_of(u" \t") == std::u16string_view::npos)
        return LineFault::NameEmpty;
    if (IsSeparator(name.front()))
        return LineFault::NameAbsolute;
    if (name.find(u':') != std::u16string_view::npos)
        return LineFault::NameDrive;
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        const LineFault fault = CheckComponent(name.substr(start, end - start));
        if (fault != LineFault::NotAnEntry)
            return fault;
        if (end == name.size())
            return LineFault::NotAnEntry;
        start = end + 1;
    }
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
