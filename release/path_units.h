// A text of the framework's as the portable readers and writers take it
// (UTF-16 units), and a path's last component: a list's own file name.
#pragma once

#include "framework/cstring.h"

#include <string>
#include <string_view>

inline std::u16string_view Units(const CString& text)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.GetString()), static_cast<size_t>(text.GetLength()));
}

// The last component of a path.
inline CString FileNameOf(const CString& path)
{
    const std::wstring& text = path.Str();
    const size_t slash = text.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : CString(text.c_str() + slash + 1);
}
