#include "formats/certutil_output.h"

namespace published {

namespace {

constexpr std::u16string_view kHashOf = u" hash of ";
constexpr std::u16string_view kOldFile = u"file ";

// "ALGORITHM hash of PATH:": the algorithm's name and the path.
bool ReadHashOf(std::u16string_view line, std::u16string& algorithm, std::u16string& path)
{
    line = TrimmedEnd(line);
    const size_t hashOf = line.find(kHashOf);
    if (hashOf == 0 || hashOf == std::u16string_view::npos || line.empty() || line.back() != u':')
        return false;
    const std::u16string_view name = line.substr(0, hashOf);
    for (char16_t unit : name)
        if (!((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z')))
            return false;
    algorithm = name;
    path = line.substr(hashOf + kHashOf.size(), line.size() - 1 - hashOf - kHashOf.size());
    return !path.empty();
}

bool IsHex(char16_t unit)
{
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') || (unit >= u'A' && unit <= u'F');
}

// A line of hex digits, whole or in pairs with one blank between (older
// certutil); `spaced` for the latter.
bool ReadHexLine(std::u16string_view line, std::u16string& hex, bool& spaced)
{
    line = Trimmed(line);
    spaced = false;
    hex.clear();
    for (size_t at = 0; at < line.size(); ++at) {
        if (line[at] == u' ' && at > 0 && line[at - 1] != u' ') {
            spaced = true;
            continue;
        }
        if (!IsHex(line[at]))
            return false;
        hex += line[at];
    }
    return !hex.empty();
}

bool IsCertUtilLine(std::u16string_view line)
{
    return StartsWithNoCase(Trimmed(line), "CertUtil:");
}

bool IsSuccessLine(std::u16string_view line)
{
    const std::u16string_view text = Trimmed(line);
    return IsCertUtilLine(text) && text.find(u"completed successfully") != std::u16string_view::npos;
}

} // namespace

bool ReadCertUtilOutput(const std::vector<Line>& lines, Rows& rows)
{
    std::u16string algorithm;
    std::u16string path;
    const size_t first = FirstNonBlank(lines);
    if (first >= lines.size() || !ReadHashOf(lines[first].text, algorithm, path))
        return false;
    for (size_t at = first; at < lines.size(); ++at) {
        const Line& line = lines[at];
        if (Trimmed(line.text).empty() || IsSuccessLine(line.text))
            continue;
        std::u16string hex;
        bool spaced = false;
        if (!ReadHashOf(line.text, algorithm, path) || at + 1 >= lines.size() ||
            !ReadHexLine(lines[at + 1].text, hex, spaced)) {
            rows.badLines.push_back({line.number, sfv::LineFault::NotAnEntry});
            continue;
        }
        // Windows 7's "hash of file PATH:" came with its digits in pairs.
        if (spaced && path.size() > kOldFile.size() && path.compare(0, kOldFile.size(), kOldFile) == 0)
            path.erase(0, kOldFile.size());
        Row row;
        row.line = line.number;
        row.algorithm = algorithm;
        row.hash = hex;
        row.path = path;
        rows.rows.push_back(std::move(row));
        ++at; // the digest's line
    }
    return true;
}

} // namespace published
