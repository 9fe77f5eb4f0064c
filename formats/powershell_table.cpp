#include "formats/powershell_table.h"

#include <algorithm>

namespace published {

namespace {

// Where the three columns begin, as the line of dashes under the labels shows.
struct TableColumns {
    size_t hash = 0;
    size_t path = 0;
};

// The columns of a header and the dashes under it: "Algorithm", "Hash" and
// "Path" each over a run of dashes that begins where it does.
bool ReadTableHeader(std::u16string_view header, std::u16string_view dashes, TableColumns& columns)
{
    dashes = TrimmedEnd(dashes);
    std::vector<size_t> starts;
    for (size_t at = 0; at < dashes.size();) {
        if (dashes[at] == u' ') {
            ++at;
            continue;
        }
        if (dashes[at] != u'-')
            return false;
        starts.push_back(at);
        while (at < dashes.size() && dashes[at] == u'-')
            ++at;
    }
    if (starts.size() != 3 || starts[0] != 0)
        return false;
    const auto labelAt = [&](size_t start, std::string_view label) {
        return start < header.size() && EqualsNoCase(Trimmed(header.substr(start, label.size() + 1)), label);
    };
    if (!labelAt(starts[0], "Algorithm") || !labelAt(starts[1], "Hash") || !labelAt(starts[2], "Path"))
        return false;
    columns.hash = starts[1];
    columns.path = starts[2];
    return true;
}

std::u16string_view Field(std::u16string_view line, size_t from, size_t to)
{
    if (from >= line.size())
        return {};
    return line.substr(from, to - from);
}

// The cells a character takes in the formatter's reckoning: two for the
// wide East Asian ranges, one for the rest.
int Cells(char16_t unit)
{
    const bool wide = unit >= 0x1100 &&
                      (unit <= 0x115F || unit == 0x2329 || unit == 0x232A ||
                       (unit >= 0x2E80 && unit <= 0xA4CF && unit != 0x303F) || (unit >= 0xAC00 && unit <= 0xD7A3) ||
                       (unit >= 0xF900 && unit <= 0xFAFF) || (unit >= 0xFE30 && unit <= 0xFE6F) ||
                       (unit >= 0xFF00 && unit <= 0xFF60) || (unit >= 0xFFE0 && unit <= 0xFFE6));
    return wide ? 2 : 1;
}

int Cells(std::u16string_view text)
{
    int cells = 0;
    for (char16_t unit : text)
        cells += Cells(unit);
    return cells;
}

// A field the formatter cut to its column: "..." in 5.1, "…" in 7.
bool EndsCut(std::u16string_view field)
{
    if (!field.empty() && field.back() == u'\u2026')
        return true;
    return field.size() >= 3 && field.substr(field.size() - 3) == u"...";
}

// A row and the pieces its path was wrapped into.
struct WrappedRow {
    Row row;
    std::vector<std::u16string> pathPieces;
};

// A path wrapped over several lines, joined: the formatter breaks a path
// where the column is full, or after a blank when the word after it does
// not fit, and drops the blank that ends a line. A piece that left room for
// the next one's first character therefore ended at a blank.
std::u16string JoinedPath(const std::vector<std::u16string>& pieces, int columnCells)
{
    std::u16string path;
    for (size_t at = 0; at < pieces.size(); ++at) {
        if (at > 0 && !pieces[at].empty() && Cells(pieces[at - 1]) + Cells(pieces[at].front()) <= columnCells)
            path += u' ';
        path += pieces[at];
    }
    return path;
}

} // namespace

bool ReadPowerShellTable(const std::vector<Line>& lines, Rows& rows)
{
    const size_t header = FirstNonBlank(lines);
    TableColumns columns;
    if (header + 1 >= lines.size() || !ReadTableHeader(lines[header].text, lines[header + 1].text, columns))
        return false;
    std::vector<WrappedRow> found;
    bool continuable = false; // the line before belongs to the last row
    int pathCells = 0;        // the widest piece of a path: the column's width, near enough
    for (size_t at = header + 2; at < lines.size(); ++at) {
        const std::u16string_view line = lines[at].text;
        if (Trimmed(line).empty()) {
            continuable = false;
            continue;
        }
        // A table drawn again (the output of a second pipeline appended).
        if (at + 1 < lines.size() && ReadTableHeader(line, lines[at + 1].text, columns)) {
            ++at;
            continuable = false;
            continue;
        }
        const std::u16string_view algorithm = Trimmed(Field(line, 0, columns.hash));
        const std::u16string_view hash = Trimmed(Field(line, columns.hash, columns.path));
        const std::u16string_view path = TrimmedEnd(Field(line, columns.path, line.size()));
        pathCells = std::max(pathCells, Cells(path));
        if (!algorithm.empty()) {
            WrappedRow& row = found.emplace_back();
            row.row.line = lines[at].number;
            row.row.algorithm = algorithm;
            row.row.hash = hash;
            row.pathPieces.emplace_back(path);
            continuable = true;
        } else if (continuable) {
            found.back().row.hash += hash;
            found.back().pathPieces.emplace_back(path);
        } else {
            rows.badLines.push_back({lines[at].number, sfv::LineFault::NotAnEntry});
        }
    }
    for (WrappedRow& wrapped : found) {
        Row& row = wrapped.row;
        row.path = JoinedPath(wrapped.pathPieces, pathCells);
        row.cutShort = EndsCut(row.hash) || EndsCut(row.path);
        rows.rows.push_back(std::move(row));
    }
    return true;
}

} // namespace published
