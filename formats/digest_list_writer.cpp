#include "formats/digest_list_writer.h"

#include "formats/unicode_text.h"

namespace digests {

namespace {

// The name as coreutils escapes it: "\" as "\\". (A line feed, which it
// writes as "\n", is no name's: the name rule refuses it first.)
std::u16string Escaped(std::u16string_view name)
{
    std::u16string text;
    text.reserve(name.size() + 8);
    for (char16_t unit : name) {
        if (unit == u'\\')
            text += u"\\\\";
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
        const bool escaped = entry.name.find(u'\\') != std::u16string_view::npos;
        const std::u16string name = escaped ? Escaped(entry.name) : std::u16string(entry.name);
        std::string line = escaped ? "\\" : "";
        if (tagged) {
            line += Tag(entry.digest.algorithm);
            line += " (";
        } else {
            line += HexText(entry.digest);
            line += "  ";
        }
        result.refusal = sfv::RefusalOf(entry.name, result.fault);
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
