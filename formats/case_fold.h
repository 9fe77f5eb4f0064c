// Names as the file system compares them: without regard to case.
#pragma once

#include <string>
#include <string_view>

// A name as the file system compares it.
std::wstring CaseFolded(const wchar_t* name);
// The same, appended to `folded` (which must not hold `name`).
void AppendCaseFolded(std::wstring_view name, std::wstring& folded);
