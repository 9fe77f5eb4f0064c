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
        if (result.refusal == NameRefusal::None && !EncodeUtf8(entry.name, result.bytes))
            result.refusal = NameRefusal::HalfSurrogate;
        if (result.refusal != NameRefusal::None) {
            result.refusedEntry = at;
            result.bytes.clear();
            return result;
        }
        result.bytes.push_back(' ');
        for (int shift = 28; shift >= 0; shift -= 4)
            result.bytes.push_back(kHex[(entry.crc >> shift) & 0xF]);
        result.bytes += "\r\n";
    }
    return result;
}

} // namespace sfv
