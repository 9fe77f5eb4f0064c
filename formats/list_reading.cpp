#include "formats/list_reading.h"

#include "formats/openpgp_cleartext.h"

#include <limits>

namespace lists {

namespace {

// Every line of the file taken: the kind's own mark is on its bytes.
constexpr size_t kMarked = std::numeric_limits<size_t>::max();

struct Input {
    std::string_view bytes;
    std::u16string_view fileName;
    NameRules rules;
    sfv::AnsiDecoder decodeAnsi;
};

char16_t Lower(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

// Whether `name` ends in `ascii` (lower case), without regard to case.
bool EndsWith(std::u16string_view name, std::string_view ascii)
{
    if (name.size() < ascii.size())
        return false;
    const std::u16string_view end = name.substr(name.size() - ascii.size());
    for (size_t at = 0; at < ascii.size(); ++at)
        if (Lower(end[at]) != static_cast<char16_t>(ascii[at]))
            return false;
    return true;
}

// A manifest begins with the byte order mark FF FE and "Version:" in UTF-16LE.
bool BeginsAsManifest(std::string_view bytes)
{
    constexpr std::string_view kVersion = "Version:";
    if (bytes.size() < 2 + 2 * kVersion.size() || bytes.substr(0, 2) != "\xFF\xFE")
        return false;
    for (size_t at = 0; at < kVersion.size(); ++at)
        if (bytes[2 + 2 * at] != kVersion[at] || bytes[3 + 2 * at] != '\0')
            return false;
    return true;
}

size_t ReadManifest(const Input& input, ListReading& reading)
{
    reading.manifest = ParseManifestText(input.bytes.data(), input.bytes.size());
    return BeginsAsManifest(input.bytes) ? kMarked : 0;
}

bool NamesManifest(const Input& input)
{
    return (input.fileName.size() == 11 && EndsWith(input.fileName, "filecrc.txt")) ||
           (input.rules.textIsManifest && EndsWith(input.fileName, ".txt"));
}

size_t ReadSfvLines(const Input& input, ListReading& reading)
{
    reading.sfv = sfv::ReadSfv(input.bytes, input.decodeAnsi);
    return reading.sfv.entries.size();
}

bool NamesSfv(const Input& input)
{
    return EndsWith(input.fileName, ".sfv");
}

// The lists Windows' own tools save (a Get-FileHash table or CSV,
// certutil's output) are marked by their first lines, as a manifest is.
size_t ReadDigestLines(const Input& input, ListReading& reading)
{
    reading.digests = digests::ReadDigestList(input.bytes, input.fileName, input.decodeAnsi);
    return reading.digests.published ? kMarked : reading.digests.entries.size();
}

bool NamesDigestList(const Input& input)
{
    return digests::AlgorithmOfListName(input.fileName).has_value();
}

// The kinds a list may be, in the order in which a tie is settled where the
// name names neither: each one's reader (how many of the lines it takes as
// entries) and whether the name names it.
struct KindRow {
    Kind kind;
    size_t (*read)(const Input& input, ListReading& reading);
    bool (*named)(const Input& input);
};

constexpr KindRow kKinds[] = {
    {Kind::Manifest, ReadManifest, NamesManifest},
    {Kind::Sfv, ReadSfvLines, NamesSfv},
    {Kind::Digests, ReadDigestLines, NamesDigestList},
};

} // namespace

ListReading ReadList(std::string_view bytes, std::u16string_view fileName, NameRules rules, sfv::AnsiDecoder decodeAnsi)
{
    // A cleartext-signed list is the text its signature signs, and no more:
    // a blank or tab that ends a line, and whatever lies outside the message, are not signed.
    std::string signedLines;
    if (openpgp::SignedTextLines(bytes, signedLines))
        bytes = signedLines;
    const Input input{bytes, fileName, rules, decodeAnsi};
    ListReading reading;
    const KindRow* best = nullptr;
    size_t bestEntries = 0;
    for (const KindRow& row : kKinds) {
        const size_t entries = row.read(input, reading);
        if (entries == kMarked) {
            reading.kind = row.kind;
            return reading;
        }
        if (entries > bestEntries || (entries > 0 && entries == bestEntries && row.named(input) && !best->named(input))) {
            best = &row;
            bestEntries = entries;
        }
    }
    reading.kind = best ? best->kind : KindOfName(fileName, rules);
    return reading;
}

Kind KindOfName(std::u16string_view fileName, NameRules rules)
{
    const Input input{{}, fileName, rules, nullptr};
    for (const KindRow& row : kKinds)
        if (row.named(input))
            return row.kind;
    return Kind::None;
}

} // namespace lists
