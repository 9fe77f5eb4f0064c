#include "formats/digest_list_writer.h"

#include "formats/unicode_text.h"

namespace digests {

namespace {

sfv::NameRefusal Refusal(std::u16string_view name)
{
    if (name.empty())
        return sfv::NameRefusal::Empty;
    if (name.find(u'\r') != std::u16string_view::npos)
        return sfv::NameRefusal::LineBreak;
    return sfv::NameRefusal::None;
}

// The name as coreutils escapes it: "\" as "\\", a line feed as "\n".
std::u16string Escaped(std::u16string_view name)
{
    std::u16string text;
    text.reserve(name.size() + 8);
    for (char16_t unit : name) {
        if (unit == u'\\')
            text += u"\\\\";
        else if (unit == u'\n')
            text += u"\\n";
        else
            text.push_back(unit);
    }
    return text;
}

} // namespace

sfv::WriteResult WriteDigestList(const std::vector<ListEntry>& entries, bool tagged)
{
    sfv::WriteResult result;
    for (size_t at = 0; at < entries.size(); ++at) {
        const ListEntry& entry = entries[at];
        const bool escaped = entry.name.find_first_of(u"\\\n") != std::u16string_view::npos;
        const std::u16string name = escaped ? Escaped(entry.name) : std::u16string(entry.name);
        std::string line = escaped ? "\\" : "";
        if (tagged) {
            line += Tag(entry.digest.algorithm);
            line += " (";
        } else {
            line += HexText(entry.digest);
            line += "  ";
        }
        result.refusal = Refusal(entry.name);
        if (result.refusal == sfv::NameRefusal::None && !sfv::EncodeUtf8(name, line))
            result.refusal = sfv::NameRefusal::HalfSurrogate;
        if (result.refusal != sfv::NameRefusal::None) {
            result.refusedEntry = at;
            result.bytes.clear();
            return result;
        }
        if (tagged) {
            line += ") = ";
            line += HexText(entry.digest);
        }
        line += "\n";
        result.bytes += line;
    }
    return result;
}

} // namespace digests
