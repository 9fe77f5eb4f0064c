// What a list file is, decided by its bytes first and its name second, and
// the list read as that: a filecrc.txt manifest, an SFV file or a digest
// list, whatever the file is called ("checksums.txt", "SHA256SUMS.txt" and
// "x.sha256sum" are read as what they hold). One table in list_reading.cpp
// holds the kinds; a new kind of list is one more row there. Plain C++.
#pragma once

#include "formats/digest_list_reader.h"
#include "formats/manifest_parser.h"
#include "formats/sfv_reader.h"

#include <string_view>

namespace lists {

enum class Kind {
    None,     // none of the kinds below, by its bytes or its name
    Manifest, // filecrc.txt: UTF-16LE, a "Version:" line first
    Sfv,      // CRC-32 lines
    Digests,  // MD5, SHA-1 and SHA-2 lines
};

// The list as the kind it was taken for; the parts of other kinds are empty.
struct ListReading {
    Kind kind = Kind::None;
    ManifestText manifest;
    sfv::ReadResult sfv;
    digests::ReadResult digests;
};

// What the file's name says it is, where its bytes say nothing: a file named
// filecrc.txt (in any case) is a manifest, and with `textIsManifest` any
// ".txt" file is; ".sfv" an SFV file; a name that names an algorithm
// (SHA256SUMS, .md5 ...) a digest list.
struct NameRules {
    bool textIsManifest = false;
};

// Reads the whole file `bytes` called `fileName` (without folders); of an
// OpenPGP cleartext-signed list, the text it signs (its lines without
// trailing blanks, numbered as in the file). Its bytes decide first: a manifest's beginning (FF FE and "Version:") makes
// it a manifest, and the first lines of a list Windows' own tools save
// (PowerShell's Get-FileHash table or CSV, certutil -hashfile's output) a
// digest list, however few of its rows can be checked; else it is the kind
// whose reader takes the most of its lines as entries, the kind its name
// names where two take as many. Where
// no reader takes a line, its name decides (the reading then tells that
// kind's faults); else it is Kind::None. Raises only std::bad_alloc (and
// the manifest parser's out-of-memory error).
ListReading ReadList(std::string_view bytes, std::u16string_view fileName, NameRules rules, sfv::AnsiDecoder decodeAnsi);

// The kind that the name alone names (in the order of the table); Kind::None
// when it names none.
Kind KindOfName(std::u16string_view fileName, NameRules rules);

} // namespace lists
