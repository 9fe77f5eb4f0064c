#include "formats/digest_list_reader.h"

#include "formats/published_list.h"

#include <optional>
#include <vector>

namespace digests {

namespace {

using sfv::LineFault;

bool IsBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t';
}

bool IsHexDigit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

bool IsTagUnit(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           unit == u'-';
}

std::u16string_view TrimEnd(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// What the list says of its lines before they are read: the algorithm its
// name names, and the name a digest alone stands for.
struct ListContext {
    std::optional<Algorithm> named;
    std::u16string_view sidecarOf; // empty unless the list is a sidecar
};

// A name of an escaped line as coreutils escapes it: "\\" for "\", "\n"
// for a line feed. False for any other escape or a "\" at the end.
bool Unescape(std::u16string& name)
{
    std::u16string plain;
    plain.reserve(name.size());
    for (size_t at = 0; at < name.size(); ++at) {
        if (name[at] != u'\\') {
            plain.push_back(name[at]);
            continue;
        }
        if (++at == name.size())
            return false;
        if (name[at] == u'\\')
            plain.push_back(u'\\');
        else if (name[at] == u'n')
            plain.push_back(u'\n');
        else
            return false;
    }
    name = std::move(plain);
    return true;
}

// Why a line is no entry; nothing when it is one.
using Refusal = std::optional<LineFault>;

// The digest `hex` of the algorithm `tagged` names, or else the list's name
// names, or else its length tells; DigestLength when it fits none. A list
// whose name names an algorithm holds that one alone: a line tagged with
// another is no entry of it (OtherAlgorithm), never a change of algorithm.
Refusal TakeDigest(std::u16string_view hex, std::optional<Algorithm> tagged, const ListContext& list, Digest& digest)
{
    if (tagged && list.named && tagged != list.named)
        return LineFault::OtherAlgorithm;
    const std::optional<Algorithm> algorithm = tagged ? tagged : list.named ? list.named : AlgorithmOfHexLength(hex.size());
    if (!algorithm || !ParseHexDigest(hex, *algorithm, digest))
        return LineFault::DigestLength;
    return std::nullopt;
}

// "TAG (name) = digest", the name up to the last ")", blanks around "=" as
// any; `matched` false when the line is not of this form.
Refusal ParseTagged(std::u16string_view line, const ListContext& list, Entry& entry, bool& matched)
{
    matched = false;
    size_t at = 0;
    while (at < line.size() && IsTagUnit(line[at]))
        ++at;
    const std::u16string_view tag = line.substr(0, at);
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    if (tag.empty() || at == line.size() || line[at] != u'(')
        return LineFault::NotAnEntry;
    const size_t nameStart = at + 1;
    const size_t close = line.rfind(u')');
    if (close == std::u16string_view::npos || close < nameStart)
        return LineFault::NotAnEntry;
    at = close + 1;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    if (at == line.size() || line[at] != u'=')
        return LineFault::NotAnEntry;
    ++at;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    const std::u16string_view hex = line.substr(at);
    for (char16_t unit : hex)
        if (!IsHexDigit(unit))
            return LineFault::NotAnEntry;
    const std::optional<Algorithm> algorithm = AlgorithmOfTag(tag);
    if (!algorithm || hex.empty())
        return LineFault::NotAnEntry;
    matched = true;
    entry.tagged = true;
    entry.name = line.substr(nameStart, close - nameStart);
    return TakeDigest(hex, algorithm, list, entry.digest);
}

// "digest  name", "digest *name" or "digest name", as coreutils reads them:
// after the digest one blank, then a marker (" " text, "*" binary) unless
// the name begins at once; every unit after the marker is the name's.
Refusal ParseUntagged(std::u16string_view line, const ListContext& list, Entry& entry)
{
    size_t at = 0;
    while (at < line.size() && IsHexDigit(line[at]))
        ++at;
    if (at == 0)
        return LineFault::NotAnEntry;
    const std::u16string_view hex = line.substr(0, at);
    if (TrimEnd(line.substr(at)).empty()) {
        // A digest alone: the sidecar's file.
        if (list.sidecarOf.empty())
            return LineFault::NotAnEntry;
        entry.bare = true;
        entry.name = list.sidecarOf;
        return TakeDigest(hex, std::nullopt, list, entry.digest);
    }
    if (!IsBlank(line[at]))
        return LineFault::NotAnEntry;
    ++at;
    if (line.size() - at > 1 && (line[at] == u' ' || line[at] == u'*'))
        entry.binary = line[at++] == u'*';
    entry.name = line.substr(at);
    return TakeDigest(hex, std::nullopt, list, entry.digest);
}

void ParseLine(std::u16string_view line, int number, const ListContext& list, ReadResult& result)
{
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    if (TrimEnd(line).empty() || line.front() == u'#')
        return;
    Entry entry;
    entry.line = number;
    const bool escaped = line.front() == u'\\';
    if (escaped)
        line.remove_prefix(1);
    bool tagged = false;
    Refusal refusal = ParseTagged(TrimEnd(line), list, entry, tagged);
    if (!tagged) {
        entry = Entry();
        entry.line = number;
        refusal = ParseUntagged(line, list, entry);
    }
    if (!refusal && escaped && !entry.bare && !Unescape(entry.name))
        refusal = LineFault::BadEscape;
    if (!refusal && sfv::CheckName(entry.name) != LineFault::NotAnEntry)
        refusal = sfv::CheckName(entry.name);
    if (refusal) {
        result.badLines.push_back({number, *refusal});
        return;
    }
    result.entries.push_back(std::move(entry));
}

} // namespace

ReadResult ReadDigestList(std::string_view bytes, std::u16string_view listName, sfv::AnsiDecoder decodeAnsi)
{
    ListContext list;
    size_t stem = 0;
    list.named = AlgorithmOfListName(listName, &stem);
    if (list.named && stem > 0)
        list.sidecarOf = listName.substr(0, stem);
    // The lines first: the lists Windows' own tools save are told by their
    // first lines, and their rows may run over several.
    ReadResult result;
    std::vector<published::Line> lines;
    std::vector<int> undecodable;
    result.encoding = sfv::ReadListLines(
        bytes, decodeAnsi, [&](std::u16string_view line, int number) { lines.push_back({std::u16string(line), number}); },
        [&](int number) { undecodable.push_back(number); });
    for (int number : undecodable)
        result.badLines.push_back({number, LineFault::NotDecodable});
    if (ReadPublishedList(lines, list.named, result))
        return result;
    result.badLines.clear();
    // Each line alone, the undecodable ones in their place.
    size_t next = 0;
    for (const published::Line& line : lines) {
        for (; next < undecodable.size() && undecodable[next] < line.number; ++next)
            result.badLines.push_back({undecodable[next], LineFault::NotDecodable});
        ParseLine(line.text, line.number, list, result);
    }
    for (; next < undecodable.size(); ++next)
        result.badLines.push_back({undecodable[next], LineFault::NotDecodable});
    return result;
}

} // namespace digests
