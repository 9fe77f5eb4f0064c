#include "formats/powershell_csv.h"

#include <optional>

namespace published {

namespace {

// The fields of one line, each unquoted where quoted ("" for a quote);
// none when a quote is left open or text follows a closing one.
std::optional<std::vector<std::u16string>> Fields(std::u16string_view line, char16_t delimiter)
{
    std::vector<std::u16string> fields;
    size_t at = 0;
    while (true) {
        std::u16string field;
        if (at < line.size() && line[at] == u'"') {
            ++at;
            while (true) {
                if (at >= line.size())
                    return std::nullopt;
                if (line[at] == u'"') {
                    if (at + 1 < line.size() && line[at + 1] == u'"') {
                        field += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
            if (at < line.size() && line[at] != delimiter)
                return std::nullopt;
        } else {
            while (at < line.size() && line[at] != delimiter)
                field += line[at++];
        }
        fields.push_back(std::move(field));
        if (at >= line.size())
            return fields;
        ++at; // the delimiter
    }
}

// The delimiter after the header's first field, quoted or not.
std::optional<char16_t> DelimiterOf(std::u16string_view header)
{
    size_t at = 0;
    if (!header.empty() && header[0] == u'"') {
        at = header.find(u'"', 1);
        if (at == std::u16string_view::npos)
            return std::nullopt;
        ++at;
    } else {
        while (at < header.size() && header[at] != u',' && header[at] != u';' && header[at] != u'\t')
            ++at;
    }
    if (at >= header.size() || (header[at] != u',' && header[at] != u';' && header[at] != u'\t'))
        return std::nullopt;
    return header[at];
}

struct CsvColumns {
    size_t algorithm = 0;
    size_t hash = 0;
    size_t path = 0;
    size_t count = 0;
};

bool ReadCsvHeader(std::u16string_view header, char16_t delimiter, CsvColumns& columns)
{
    const std::optional<std::vector<std::u16string>> names = Fields(header, delimiter);
    if (!names)
        return false;
    bool algorithm = false;
    bool hash = false;
    bool path = false;
    for (size_t at = 0; at < names->size(); ++at) {
        const std::u16string_view name = Trimmed((*names)[at]);
        if (EqualsNoCase(name, "Algorithm") && !algorithm) {
            columns.algorithm = at;
            algorithm = true;
        } else if (EqualsNoCase(name, "Hash") && !hash) {
            columns.hash = at;
            hash = true;
        } else if (EqualsNoCase(name, "Path") && !path) {
            columns.path = at;
            path = true;
        }
    }
    columns.count = names->size();
    return algorithm && hash && path;
}

} // namespace

bool ReadPowerShellCsv(const std::vector<Line>& lines, Rows& rows)
{
    size_t header = FirstNonBlank(lines);
    if (header < lines.size() && StartsWithNoCase(lines[header].text, "#TYPE "))
        header = FirstNonBlank(lines, header + 1);
    if (header >= lines.size())
        return false;
    const std::u16string_view headerText = TrimmedEnd(lines[header].text);
    const std::optional<char16_t> delimiter = DelimiterOf(headerText);
    CsvColumns columns;
    if (!delimiter || !ReadCsvHeader(headerText, *delimiter, columns))
        return false;
    for (size_t at = header + 1; at < lines.size(); ++at) {
        const std::u16string_view line = TrimmedEnd(lines[at].text);
        if (line.empty())
            continue;
        const std::optional<std::vector<std::u16string>> fields = Fields(line, *delimiter);
        if (!fields || fields->size() != columns.count) {
            rows.badLines.push_back({lines[at].number, sfv::LineFault::NotAnEntry});
            continue;
        }
        Row row;
        row.line = lines[at].number;
        row.algorithm = (*fields)[columns.algorithm];
        row.hash = (*fields)[columns.hash];
        row.path = (*fields)[columns.path];
        rows.rows.push_back(std::move(row));
    }
    return true;
}

} // namespace published
