// What an extra field means beyond its ZIP64 block: whether it says one
// thing only (no id twice), and the Unicode Path block (0x7075) that renames
// the stored name, as Info-ZIP and WinRAR write it.
#pragma once

#include "archive/extra_fields.h"

#include <cstddef>
#include <string>

// True when a block id appears more than once: readers take the first, the
// last or neither.
bool RepeatsExtraId(const unsigned char* extra, size_t length);

// Finds a version-1 Unicode Path block made for these very `stored` bytes
// (its CRC-32 is theirs); false when there is none: a block whose CRC-32 is
// another name's is ignored, as every reader ignores it. `found` is the
// whole block's data; the name begins at kUnicodePathName.
bool FindUnicodePath(const std::string& stored, const unsigned char* extra, size_t length, ExtraBlock& found);

constexpr size_t kUnicodePathName = 5; // version, then the CRC-32 of the stored name
