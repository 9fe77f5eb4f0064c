// Reading "filecrc.txt" back: the file read whole and parsed by
// formats/manifest_parser, its texts handed over as the framework's strings.
#pragma once

#include "formats/manifest_parser.h"
#include "framework/cstring.h"
#include "framework/exceptions.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct ManifestEntry {
    CString name;
    uint32_t checksum = 0;
};

// No manifest is this long: one of 2 GiB or more is refused unread.
constexpr uint64_t kManifestSizeLimit = 0x80000000ull;

struct ParsedManifest {
    ManifestFault fault = ManifestFault::None;
    // The line of the fault, counting the version line as line 1.
    int faultLine = 0;
    CString version;
    std::vector<ManifestEntry> entries;
    CString folder;
};

// Parses the bytes of a whole manifest (ParseManifestText). On a fault, the
// fields parsed so far are kept and the rest stay empty.
ParsedManifest ParseManifest(const void* bytes, size_t count);
// The same from the parser's own result.
ParsedManifest ManifestOfText(ManifestText text);

// Opens `folder`\filecrc.txt (at any length the system allows), reads it
// whole and parses it. False, with the cause and path in `openError`, when
// it cannot be opened; raises
// CFileException* when it cannot be read and CMemoryException* when no block
// for its contents can be had.
bool ReadManifestFile(const CString& folder, ParsedManifest& manifest, CFileException& openError);
// The same for a manifest file named by its own path.
bool ReadManifestAt(const CString& path, ParsedManifest& manifest, CFileException& openError);
