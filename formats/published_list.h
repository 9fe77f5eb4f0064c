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
// row); false, and `result` untouched, when they are none of them.
bool ReadPublishedList(const std::vector<published::Line>& lines, ReadResult& result);

// Whether a file that begins with `head` (its first few KiB, or all of it)
// is one of those forms, whatever its name ("hashes.txt", "hashes.csv").
bool StartsAsPublishedList(std::string_view head, sfv::AnsiDecoder decodeAnsi);

} // namespace digests
