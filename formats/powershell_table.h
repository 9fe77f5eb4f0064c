// PowerShell's Get-FileHash output saved as text (Get-FileHash … | Out-File
// or > file): the table its formatter draws for FileHashInfo, columns
// Algorithm (15 wide), Hash (70 wide) and Path (the rest of the line), one
// blank between them, labels over a line of dashes. Out-File writes UTF-16LE
// with a byte order mark in Windows PowerShell 5.1 and UTF-8 in PowerShell
// 7; list_lines decodes both. The formatter cuts a field longer than its
// column and ends it with "..." (5.1) or "…" (7): such a row is told as cut
// short, for its digest (SHA-384 and SHA-512 never fit 70) or its path is
// not all there. With Format-Table -Wrap (or -AutoSize) the columns are as
// its dashes show, and a field wraps onto the lines below, blank in the
// columns before it. Plain C++.
#pragma once

#include "formats/published_rows.h"

namespace published {

// The rows when `lines` hold such a table (the first line that is not
// blank is its header); false when they do not.
bool ReadPowerShellTable(const std::vector<Line>& lines, Rows& rows);

} // namespace published
