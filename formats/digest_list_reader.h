// Reading digest lists, the MD5, SHA-1 and SHA-2 lists that download pages
// and checksum tools publish: as sha256sum and its kin write them ("digest
// name" with a text or binary marker, names escaped on a line that begins
// with "\"), as BSD tools, shasum and RHash write them with a tag ("SHA256
// (name) = digest"), and as PowerShell scripts write them (CR LF, UTF-16
// with a byte order mark, upper-case hex); and as Windows' own tools save
// them (formats/published_list: PowerShell's Get-FileHash table and CSV,
// certutil -hashfile). The encodings, line ends and name rules are SFV
// files'. Plain C++.
#pragma once

#include "formats/digest_algorithm.h"
#include "formats/list_lines.h"
#include "formats/sfv_reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace digests {

struct Entry {
    int line = 0;        // counted from 1
    std::u16string name; // unescaped; "\" and "/" as they stand
    Digest digest;
    bool binary = false; // marked "*": read in binary mode, the same bytes on Windows
    bool tagged = false; // written "TAG (name) = digest"
    bool bare = false;   // a digest alone, naming the file the list is beside
};

struct ReadResult {
    sfv::Encoding encoding = sfv::Encoding::Utf8;
    std::vector<Entry> entries;         // in the file's order
    std::vector<sfv::BadLine> badLines; // in the file's order
    // Read as a list Windows' own tools save (formats/published_list): its
    // first lines are that tool's, so it is a digest list whatever else.
    bool published = false;
};

// Reads a whole digest list called `listName` (its file name, without
// folders). A list whose name names an algorithm (SHA256SUMS, .md5 ...)
// holds that one alone: a line tagged with another, or whose digest is of
// another length, is refused. Else a line's algorithm is its tag's, or else
// the one whose digests are as long as the line's. A line holding a digest alone
// is an entry only in a sidecar ("app.zip.sha256"): it names the file of the
// list's name without that extension. Lines beginning with "#" are comments.
// Raises only std::bad_alloc.
ReadResult ReadDigestList(std::string_view bytes, std::u16string_view listName, sfv::AnsiDecoder decodeAnsi);

} // namespace digests
