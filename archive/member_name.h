// A member's stored name as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes the name's bytes as the writer meant them: UTF-8 when `flags` has
// the UTF-8 bit (11); otherwise the name of a version-1 Unicode Path block
// (0x7075) of the entry's `extra` field whose CRC-32 is that of the stored
// bytes; otherwise UTF-8 when the entry was made on Unix or macOS (high byte
// of `versionMadeBy` 3 or 19) and the bytes are valid UTF-8; otherwise the
// system's OEM code page, as DOS and Windows writers store them (936 on a
// Chinese Windows). Bytes that do not decode become U+FFFD (UTF-8) or the
// code page's default character. '\\' becomes '/'.
std::wstring DecodeMemberName(const std::string& stored, uint16_t flags, uint16_t versionMadeBy,
                              const unsigned char* extra, size_t extraLength);

// The name as each mainstream reader decodes it, each reading once: UTF-8
// for a name marked so; otherwise the Unicode Path block's name (as above),
// UTF-8 when the bytes are valid UTF-8 (most readers, whatever the host),
// the system's OEM code page (Explorer, 7-Zip, Info-ZIP on Windows) and code
// page 437 (Python's zipfile). '\\' is kept.
std::vector<std::wstring> NameReadings(const std::string& stored, uint16_t flags, const unsigned char* extra,
                                       size_t extraLength);

// The name of the Unicode Path block made for `stored` (see DecodeMemberName);
// false when there is none or it is not valid UTF-8.
bool UnicodePathNames(const std::string& stored, const unsigned char* extra, size_t extraLength, std::wstring& name);
