// Digest lists as Windows' own tools save them, recognised by their first
// lines: PowerShell's Get-FileHash table (Out-File) and CSV (Export-Csv),
// and certutil -hashfile's output. Each row's file is found by its name in
// the list's folder, never by the path the tool wrote: the paths' common
// folder is taken off (so "C:\Users\me\Downloads\app.zip" is "app.zip", and
// a row of a subfolder keeps that subfolder), and a path with no folder in
// common with the others keeps its last component alone. Plain C++.
#pragma once

#include "formats/digest_list_reader.h"
#include "formats/published_rows.h"

namespace digests {

// Reads `lines` as one of those forms into `result` (entries, bad lines,
// in the file's order; every entry tagged, as its algorithm is named on its
// row; `published` set); false, and `result` untouched, when they are none
// of them. A list whose name names an algorithm (`named`, "app.zip.sha256")
// holds that one alone: a row of another is no entry of it.
bool ReadPublishedList(const std::vector<published::Line>& lines, std::optional<Algorithm> named, ReadResult& result);

} // namespace digests
