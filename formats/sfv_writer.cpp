#include "formats/sfv_writer.h"

#include "formats/unicode_text.h"

#include <algorithm>

namespace sfv {

namespace {

bool IsHalfSurrogate(char16_t unit, std::u16string_view text, size_t at)
{
    if (unit >= 0xD800 && unit <= 0xDBFF)
        return at + 1 >= text.size() || text[at + 1] < 0xDC00 || text[at + 1] > 0xDFFF;
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return at == 0 || text[at - 1] < 0xD800 || text[at - 1] > 0xDBFF;
    return false;
}

bool HoldsHalfSurrogate(std::u16string_view text)
{
    for (size_t at = 0; at < text.size(); ++at)
        if (IsHalfSurrogate(text[at], text, at))
            return true;
    return false;
}

// Whether "name 8HEX" would read back as something else: as a comment (a
// name that begins with ";"), or as the tagged form "CRC32 (x) = 8HEX",
// naming x rather than the name (a name that begins with "CRC32 (" in any
// case and ends with ") =").
bool NeedsTaggedForm(std::u16string_view name)
{
    if (name.front() == u';')
        return true;
    constexpr std::u16string_view kTagStart = u"CRC32 (";
    constexpr std::u16string_view kTagEnd = u") =";
    if (name.size() < kTagStart.size() + kTagEnd.size() || name.substr(name.size() - kTagEnd.size()) != kTagEnd)
        return false;
    for (size_t at = 0; at < kTagStart.size(); ++at) {
        const char16_t unit = name[at];
        if ((unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit) != kTagStart[at])
            return false;
    }
    return true;
}

void AppendComment(std::u16string_view comment, std::u16string& text)
{
    text += u"; ";
    for (size_t at = 0; at < comment.size(); ++at) {
        const char16_t unit = comment[at];
        if (unit == u'\r' || unit == u'\n')
            text += u' ';
        else if (IsHalfSurrogate(unit, comment, at))
            text += u'\uFFFD';
        else
            text += unit;
    }
    text += u"\r\n";
}

void AppendEntry(const ExportEntry& entry, std::u16string& text)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    const bool tagged = NeedsTaggedForm(entry.name);
    if (tagged)
        text += u"CRC32 (";
    text += entry.name;
    text += tagged ? u") = " : u" ";
    for (int shift = 28; shift >= 0; shift -= 4)
        text += kHex[(entry.crc >> shift) & 0xF];
    text += u"\r\n";
}

} // namespace

NameRefusal RefusalOf(std::u16string_view name, LineFault& fault)
{
    if (name.find_first_of(u"\r\n") != std::u16string_view::npos)
        return NameRefusal::LineBreak;
    fault = CheckName(name);
    if (fault == LineFault::NameEmpty)
        return NameRefusal::Empty;
    return fault == LineFault::NotAnEntry ? NameRefusal::None : NameRefusal::Unsafe;
}

WriteResult WriteSfv(std::u16string_view comment, const std::vector<ExportEntry>& entries)
{
    WriteResult result;
    std::u16string text;
    AppendComment(comment, text);
    bool utf16 = false;
    for (size_t at = 0; at < entries.size(); ++at) {
        result.refusal = RefusalOf(entries[at].name, result.fault);
        if (result.refusal != NameRefusal::None) {
            result.refusedEntry = at;
            return result;
        }
        utf16 = utf16 || HoldsHalfSurrogate(entries[at].name);
        AppendEntry(entries[at], text);
    }
    if (!utf16) {
        EncodeUtf8(text, result.bytes);
        return result;
    }
    result.bytes.reserve(2 + 2 * text.size());
    result.bytes += "\xFF\xFE";
    for (const char16_t unit : text) {
        result.bytes.push_back(static_cast<char>(unit & 0xFF));
        result.bytes.push_back(static_cast<char>(unit >> 8));
    }
    return result;
}

} // namespace sfv
