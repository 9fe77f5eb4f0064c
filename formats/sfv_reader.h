// Reading SFV files, the plain CRC-32 lists that checksum tools write and
// read: bytes in, the entries with their line numbers out, and every line
// that is neither entry, comment nor blank told with its number. Plain
// C++: the one thing that needs the system, the ANSI code page, is handed in.
#pragma once

#include "formats/list_lines.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sfv {

// Why a line is not taken as an entry.
enum class LineFault {
    NotAnEntry,           // neither "name 8hex", "CRC32 (name) = 8hex", comment nor blank
    NotDecodable,         // its bytes are not valid in the file's encoding
    NameEmpty,            // no name, or one of blanks only
    NameAbsolute,         // begins with "\" or "/"
    NameDrive,            // holds ":", a drive ("C:") or a stream
    NameParent,           // a component of dots only: ".", ".."
    NameEmptyComponent,   // two separators in a row, or one at the end
    NameInvalidCharacter, // * ? " < > | or a control character (below 0x20)
    NameDevice,           // a component names a device: CON, NUL.txt, COM1, ...
    DigestLength,         // a digest list's line: a digest of no algorithm's length, or not of the list's
    BadEscape,            // a digest list's escaped name ("\\", "\n") holds another escape
    OtherAlgorithm,       // a digest list's line tagged with another algorithm than the list's name names
    CutShort,             // a row PowerShell's table cut to its column ("...", "…"): its digest or path is not all there
    UnknownAlgorithm,     // a row of a table, a CSV file or certutil's output names no algorithm read here
};

struct Entry {
    int line = 0;        // counted from 1
    std::u16string name; // as written, "\" and "/" as they stand; blanks kept
    uint32_t crc = 0;
    bool tagged = false; // written "CRC32 (name) = 8hex"
};

struct BadLine {
    int line = 0;
    LineFault fault = LineFault::NotAnEntry;
};

struct ReadResult {
    Encoding encoding = Encoding::Utf8;
    std::vector<Entry> entries;    // in the file's order
    std::vector<BadLine> badLines; // in the file's order
};

// Reads a whole SFV file. Line ends may be CR LF, LF or CR CR LF, and the
// last line may have none. Raises only std::bad_alloc.
ReadResult ReadSfv(std::string_view bytes, AnsiDecoder decodeAnsi);

// Why `name` may not be opened inside the list's folder; NotAnEntry when it
// may (formats/file_names: CheckListedName). A name may hold subfolders,
// separated by "\" or "/"; blanks and tabs at its end pad it to a column.
LineFault CheckName(std::u16string_view name);

} // namespace sfv
