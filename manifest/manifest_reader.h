// Reading "filecrc.txt" back, strictly: only what generation writes is
// accepted, and the first fault found is reported with the line it is on.
#pragma once

#include "framework/cstring.h"
#include "framework/exceptions.h"

#include <cstdint>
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

struct ManifestEntry {
    CString name;
    uint32_t checksum = 0;
};

struct ParsedManifest {
    ManifestFault fault = ManifestFault::None;
    // The line of the fault, counting the version line as line 1.
    int faultLine = 0;
    CString version;
    std::vector<ManifestEntry> entries;
    CString folder;
};

// Parses the bytes of a whole manifest. On a fault, the fields parsed so far
// are kept and the rest stay empty.
ParsedManifest ParseManifest(const void* bytes, size_t count);

// True when `name` may stand for a file of the folder: it holds no "\", "/"
// or ":", which would lead out of it, no "*", "?", "\"", "<", ">", "|" or
// control character, which no file name holds, and is neither "." nor ".."
// nor a device name such as CON or NUL.zip, which the system would open
// outside the folder.
bool IsSafeEntryName(std::wstring_view name);

// Opens `folder`\filecrc.txt, reads it whole and parses it. False, with the
// cause and path in `openError`, when it cannot be opened; raises
// CFileException* when it cannot be read and CMemoryException* when no block
// for its contents can be had.
bool ReadManifestFile(const CString& folder, ParsedManifest& manifest, CFileException& openError);
// The same for a manifest file named by its own path.
bool ReadManifestAt(const CString& path, ParsedManifest& manifest, CFileException& openError);
