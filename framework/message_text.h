// The tool's texts, from the string table.
#pragma once

#include "framework/cstring.h"

#include <initializer_list>

// The text `id` with "%1" to "%9" replaced by the arguments, in one pass:
// an argument's own "%" signs are copied, never taken as placeholders.
CString FormatText(UINT id, std::initializer_list<CString> arguments = {});

// A count or checksum in decimal digits.
CString NumberText(unsigned long long value);
