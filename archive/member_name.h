// A member's stored name as text.
#pragma once

#include <cstddef>
#include <string>

// Decodes the name's bytes: UTF-8 when `utf8` (general-purpose flag bit 11),
// otherwise in the system's OEM code page, as Explorer reads names (936 on a
// Chinese Windows). Bytes that do not decode become U+FFFD (UTF-8) or the
// code page's default character. '\\' becomes '/'.
std::wstring DecodeMemberName(const unsigned char* bytes, size_t length, bool utf8);
