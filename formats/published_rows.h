// What the readers of the lists Windows' own tools save (PowerShell's
// Get-FileHash table and CSV, certutil -hashfile) take and give: the list's
// decoded lines in, rows as the tool wrote them out, each with the path
// the tool was given, and the lines that are no row. Plain C++.
#pragma once

#include "formats/sfv_reader.h"

#include <string>
#include <vector>

namespace published {

struct Line {
    std::u16string text; // its line end taken off
    int number = 0;      // counted from 1
};

struct Row {
    int line = 0;              // the row's first line
    std::u16string algorithm;  // as written: "SHA256", "MD5" ...
    std::u16string hash;       // as written; blanks between its digits left for the caller
    std::u16string path;       // as written: absolute, relative or a name alone
    bool cutShort = false;     // the tool cut a field to its column: the row cannot be checked
};

struct Rows {
    std::vector<Row> rows;              // in the file's order
    std::vector<sfv::BadLine> badLines; // in the file's order
};

// Blanks and tabs.
bool IsBlank(char16_t unit);
std::u16string_view Trimmed(std::u16string_view text);
std::u16string_view TrimmedEnd(std::u16string_view text);
// The first line that holds more than blanks; lines.size() when none does.
size_t FirstNonBlank(const std::vector<Line>& lines, size_t from = 0);
// `text` and `word` the same letters, ASCII case aside.
bool EqualsNoCase(std::u16string_view text, std::string_view word);
bool StartsWithNoCase(std::u16string_view text, std::string_view word);

} // namespace published
