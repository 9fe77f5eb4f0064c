#include "formats/sfv_writer.h"

#include "formats/unicode_text.h"

namespace sfv {

namespace {

NameRefusal Refusal(std::u16string_view name)
{
    if (name.empty())
        return NameRefusal::Empty;
    if (name.find_first_of(u"\r\n") != std::u16string_view::npos)
        return NameRefusal::LineBreak;
    if (name.front() == u';')
        return NameRefusal::CommentMark;
    return NameRefusal::None;
}

// Whether "name 8HEX" would read back as the tagged form "CRC32 (x) = 8HEX",
// naming x rather than the name: a name that begins with "CRC32 (" (in any
// case) and ends with ") =".
bool ReadsAsTagged(std::u16string_view name)
{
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

void AppendComment(std::u16string_view comment, std::string& bytes)
{
    std::u16string text(comment);
    for (size_t at = 0; at < text.size(); ++at) {
        char16_t& unit = text[at];
        if (unit == u'\r' || unit == u'\n') {
            unit = u' ';
        } else if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
                   text[at + 1] <= 0xDFFF) {
            ++at;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            unit = 0xFFFD;
        }
    }
    bytes += "; ";
    EncodeUtf8(text, bytes);
    bytes += "\r\n";
}

} // namespace

WriteResult WriteSfv(std::u16string_view comment, const std::vector<ExportEntry>& entries)
{
    static const char kHex[] = "0123456789ABCDEF";
    WriteResult result;
    AppendComment(comment, result.bytes);
    for (size_t at = 0; at < entries.size(); ++at) {
        const ExportEntry& entry = entries[at];
        result.refusal = Refusal(entry.name);
        // Such a name is written in the tagged form, which reads back as itself.
        const bool tagged = result.refusal == NameRefusal::None && ReadsAsTagged(entry.name);
        if (tagged)
            result.bytes += "CRC32 (";
        if (result.refusal == NameRefusal::None && !EncodeUtf8(entry.name, result.bytes))
            result.refusal = NameRefusal::HalfSurrogate;
        if (result.refusal != NameRefusal::None) {
            result.refusedEntry = at;
            result.bytes.clear();
            return result;
        }
        result.bytes += tagged ? ") = " : " ";
        for (int shift = 28; shift >= 0; shift -= 4)
            result.bytes.push_back(kHex[(entry.crc >> shift) & 0xF]);
        result.bytes += "\r\n";
    }
    return result;
}

} // namespace sfv
