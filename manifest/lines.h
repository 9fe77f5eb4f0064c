// The three kinds of manifest line, each ending in CR LF. Texts are copied
// as they stand: nothing is trimmed, escaped or taken as a format.
#pragma once

#include "framework/cstring.h"

#include <cstdint>

CString VersionLine(const CString& version);
CString EntryLine(const wchar_t* name, uint32_t checksum);
CString FolderLine(const CString& folder);
