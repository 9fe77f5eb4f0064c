#include "formats/pasted_digest.h"

namespace digests {

// Named, not anonymous: the readers are compiled together in one unit.
namespace pasted {

// Blanks as pasted text carries them: line ends, no-break and ideographic
// spaces, a byte order mark or a zero-width space a page left in.
bool IsBlank(char16_t unit)
{
    switch (unit) {
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\u00A0':
    case u'\u200B':
    case u'\u3000':
    case u'\uFEFF':
        return true;
    default:
        return false;
    }
}

bool IsLineEnd(char16_t unit)
{
    return unit == u'\r' || unit == u'\n';
}

bool IsTagUnit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           unit == u'-';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// What a tag names: a CRC-32 or a digest's algorithm.
struct Named {
    bool crc = false;
    Algorithm algorithm = Algorithm::Sha256;
};

std::optional<Named> NamedBy(std::u16string_view tag)
{
    std::u16string plain;
    for (char16_t unit : tag)
        if (unit != u'-')
            plain.push_back(unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - u'a' + u'A') : unit);
    if (plain == u"CRC32")
        return Named{true};
    if (const std::optional<Algorithm> algorithm = AlgorithmOfTag(tag))
        return Named{false, *algorithm};
    return std::nullopt;
}

// The digest whose hex digits `text` holds, blanks anywhere left out, of the
// algorithm their count tells; nothing when anything else is there, the
// count fits no algorithm, or `tag` names another.
std::optional<PastedDigest> FromHex(std::u16string_view text, std::optional<Named> tag)
{
    std::u16string hex;
    for (char16_t unit : text) {
        if (IsBlank(unit))
            continue;
        if (HexDigitValue(unit) < 0)
            return std::nullopt;
        hex.push_back(unit);
    }
    PastedDigest pasted;
    if (hex.size() == 8) {
        if (tag && !tag->crc)
            return std::nullopt;
        pasted.isCrc = true;
        for (char16_t unit : hex)
            pasted.crc = pasted.crc << 4 | static_cast<uint32_t>(HexDigitValue(unit));
        return pasted;
    }
    const std::optional<Algorithm> algorithm = AlgorithmOfHexLength(hex.size());
    if (!algorithm || (tag && (tag->crc || tag->algorithm != *algorithm)) ||
        !ParseHexDigest(hex, *algorithm, pasted.digest))
        return std::nullopt;
    return pasted;
}

// The tag at the start of `text` and where it ends.
size_t TagEnd(std::u16string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsTagUnit(text[at]))
        ++at;
    return at;
}

size_t SkipBlanks(std::u16string_view text, size_t at)
{
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    return at;
}

// "sha256:HEX", "SHA256=HEX", "SHA-256： HEX" (a full-width colon, as
// Chinese pages write it); the digits may follow on the next line.
std::optional<PastedDigest> Prefixed(std::u16string_view text)
{
    const size_t tagEnd = TagEnd(text);
    const std::optional<Named> tag = NamedBy(text.substr(0, tagEnd));
    size_t at = SkipBlanks(text, tagEnd);
    if (!tag || at == text.size() || (text[at] != u':' && text[at] != u'=' && text[at] != u'\uFF1A'))
        return std::nullopt;
    return FromHex(text.substr(at + 1), tag);
}

// "SHA256 (name) = HEX", the name up to the last ")" (OpenSSL writes
// "SHA2-256(name)= HEX").
std::optional<PastedDigest> BsdTagged(std::u16string_view line)
{
    const size_t tagEnd = TagEnd(line);
    const std::optional<Named> tag = NamedBy(line.substr(0, tagEnd));
    const size_t open = SkipBlanks(line, tagEnd);
    const size_t close = line.rfind(u')');
    if (!tag || open == line.size() || line[open] != u'(' || close == std::u16string_view::npos || close <= open + 1)
        return std::nullopt;
    const size_t equals = SkipBlanks(line, close + 1);
    if (equals == line.size() || line[equals] != u'=')
        return std::nullopt;
    std::optional<PastedDigest> pasted = FromHex(line.substr(equals + 1), tag);
    if (pasted)
        pasted->name = line.substr(open + 1, close - open - 1);
    return pasted;
}

// A name of a line that begins with "\", as coreutils escapes it; nothing
// for any escape but "\\" and "\n".
std::optional<std::u16string> Unescaped(std::u16string_view name)
{
    std::u16string plain;
    for (size_t at = 0; at < name.size(); ++at) {
        if (name[at] != u'\\') {
            plain.push_back(name[at]);
        } else if (++at < name.size() && (name[at] == u'\\' || name[at] == u'n')) {
            plain.push_back(name[at] == u'n' ? u'\n' : u'\\');
        } else {
            return std::nullopt;
        }
    }
    return plain;
}

// "HEX  name", "HEX *name" or "HEX name", as sha256sum writes and reads them.
std::optional<PastedDigest> ListLine(std::u16string_view line)
{
    const bool escaped = !line.empty() && line.front() == u'\\';
    if (escaped)
        line.remove_prefix(1);
    size_t at = 0;
    while (at < line.size() && HexDigitValue(line[at]) >= 0)
        ++at;
    if (at == 0 || at + 1 >= line.size() || (line[at] != u' ' && line[at] != u'\t'))
        return std::nullopt;
    std::optional<PastedDigest> pasted = FromHex(line.substr(0, at), std::nullopt);
    size_t name = at + 1;
    if (line.size() - name > 1 && (line[name] == u' ' || line[name] == u'*'))
        ++name;
    const std::optional<std::u16string> plain =
        escaped ? Unescaped(line.substr(name)) : std::optional<std::u16string>(line.substr(name));
    if (!pasted || !plain)
        return std::nullopt;
    pasted->name = *plain;
    return pasted;
}

} // namespace pasted

std::optional<PastedDigest> ReadPastedDigest(std::u16string_view text)
{
    using namespace pasted;
    text = Trim(text);
    if (text.empty())
        return std::nullopt;
    if (std::optional<PastedDigest> bare = FromHex(text, std::nullopt))
        return bare;
    if (std::optional<PastedDigest> prefixed = Prefixed(text))
        return prefixed;
    // A list's line: one line alone.
    for (char16_t unit : text)
        if (IsLineEnd(unit))
            return std::nullopt;
    if (std::optional<PastedDigest> tagged = BsdTagged(text))
        return tagged;
    return ListLine(text);
}

} // namespace digests
