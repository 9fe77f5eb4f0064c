#include "formats/published_list.h"

#include "formats/certutil_output.h"
#include "formats/powershell_csv.h"
#include "formats/powershell_table.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace digests {

namespace {

using published::Row;
using sfv::LineFault;

std::vector<std::u16string_view> Components(std::u16string_view path)
{
    std::vector<std::u16string_view> components;
    size_t start = 0;
    for (size_t at = 0; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == u'\\' || path[at] == u'/') {
            components.push_back(path.substr(start, at - start));
            start = at + 1;
        }
    }
    return components;
}

bool SameComponent(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t at = 0; at < a.size(); ++at) {
        char16_t x = a[at];
        char16_t y = b[at];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

// How many leading folders every usable row's path shares.
size_t CommonFolders(const std::vector<Row>& rows)
{
    bool first = true;
    std::vector<std::u16string_view> common;
    for (const Row& row : rows) {
        if (row.cutShort)
            continue;
        std::vector<std::u16string_view> folders = Components(row.path);
        folders.pop_back();
        if (first) {
            common = folders;
            first = false;
            continue;
        }
        size_t shared = 0;
        while (shared < common.size() && shared < folders.size() && SameComponent(common[shared], folders[shared]))
            ++shared;
        common.resize(shared);
    }
    return common.size();
}

// The row's file as the list's folder holds it: its path without the
// common folders, or its last component where what is left still names a
// root or a drive.
std::u16string NameInFolder(std::u16string_view path, size_t commonFolders)
{
    const std::vector<std::u16string_view> components = Components(path);
    size_t from = std::min(commonFolders, components.size() - 1);
    const std::u16string_view head = components[from];
    if (head.empty() || head.find(u':') != std::u16string_view::npos)
        from = components.size() - 1;
    std::u16string name;
    for (size_t at = from; at < components.size(); ++at) {
        if (at > from)
            name += u'\\';
        name += components[at];
    }
    return name;
}

// Why a row cannot be checked; none when it can, with `entry` filled.
std::optional<LineFault> EntryOf(const Row& row, size_t commonFolders, std::optional<Algorithm> listAlgorithm,
                                 Entry& entry)
{
    if (row.cutShort)
        return LineFault::CutShort;
    const std::optional<Algorithm> algorithm = AlgorithmOfTag(published::Trimmed(row.algorithm));
    if (!algorithm)
        return LineFault::UnknownAlgorithm;
    if (listAlgorithm && algorithm != listAlgorithm)
        return LineFault::OtherAlgorithm;
    if (!ParseHexDigest(row.hash, *algorithm, entry.digest))
        return LineFault::DigestLength;
    entry.line = row.line;
    entry.tagged = true;
    entry.name = NameInFolder(row.path, commonFolders);
    const LineFault named = sfv::CheckName(entry.name);
    if (named != LineFault::NotAnEntry)
        return named;
    return std::nullopt;
}

} // namespace

bool ReadPublishedList(const std::vector<published::Line>& lines, std::optional<Algorithm> named, ReadResult& result)
{
    published::Rows rows;
    if (!published::ReadPowerShellTable(lines, rows) && !published::ReadPowerShellCsv(lines, rows) &&
        !published::ReadCertUtilOutput(lines, rows))
        return false;
    const size_t commonFolders = CommonFolders(rows.rows);
    result.badLines.insert(result.badLines.end(), rows.badLines.begin(), rows.badLines.end());
    for (const Row& row : rows.rows) {
        Entry entry;
        if (const std::optional<LineFault> fault = EntryOf(row, commonFolders, named, entry))
            result.badLines.push_back({row.line, *fault});
        else
            result.entries.push_back(std::move(entry));
    }
    std::stable_sort(result.badLines.begin(), result.badLines.end(),
                     [](const sfv::BadLine& a, const sfv::BadLine& b) { return a.line < b.line; });
    result.published = true;
    return true;
}

} // namespace digests
