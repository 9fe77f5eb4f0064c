// Parsing the bytes of "filecrc.txt", strictly: only what generation writes
// is accepted, and the first fault found is reported with the line it is
// on. Plain C++ over the bytes, no system calls: manifest/manifest_reader
// reads the file and hands over the framework's strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ManifestFault {
    None,
    TooLarge,               // 2 GiB or more: no manifest is that long
    NoByteOrderMark,        // does not begin with FF FE
    OddByteCount,           // the last UTF-16 code unit is cut in half
    VersionLineMissing,     // the first line is no "Version:" line
    VersionEmpty,           // "Version:" and nothing after it
    VersionLineMisplaced,   // a "Version:" line after the first line
    EntryWithoutSeparator,  // an entry line without ";"
    ChecksumInvalid,        // not 1 to 10 decimal digits, or above 4294967295
    NameEmpty,              // nothing before the last ";"
    NameTooLong,            // longer than any name a folder listing reports
    NameUnsafe,             // a name that would lead out of the folder or is no file name
    FolderEmpty,            // "Folder:" and nothing after it
    ContentAfterFolderLine, // the folder line is not the last line
    LineUnterminated,       // the last line has no CR LF: the file was cut short
    FolderLineMissing,      // no folder line at the end: the file was cut short
};

// Texts are UTF-16 code units (see formats/platform.h).
struct ManifestTextEntry {
    std::wstring name;
    uint32_t checksum = 0;
};

struct ManifestText {
    ManifestFault fault = ManifestFault::None;
    // The line of the fault, counting the version line as line 1.
    int faultLine = 0;
    std::wstring version;
    std::vector<ManifestTextEntry> entries;
    std::wstring folder;
};

// Parses the bytes of a whole manifest. On a fault, the fields parsed so far
// are kept and the rest stay empty. Raises the platform's out-of-memory error
// when its texts cannot be had.
ManifestText ParseManifestText(const void* bytes, size_t count);

// True when `name` may stand for a file of the folder (formats/file_names:
// CheckFileName): it holds no "\", "/" or ":", which would lead out of it,
// no "*", "?", "\"", "<", ">", "|" or control character (below 0x20), which
// no file name holds, is no part of dots and blanks only such as "." or
// "..", and no device name such as CON or NUL.zip, which the system would
// open outside the folder.
bool IsSafeEntryName(std::wstring_view name);
