#include "archive/member_name.h"

#include <windows.h>

#include <algorithm>

std::wstring DecodeMemberName(const unsigned char* bytes, size_t length, bool utf8)
{
    if (length == 0)
        return {};
    const UINT codePage = utf8 ? CP_UTF8 : CP_OEMCP;
    const char* text = reinterpret_cast<const char*>(bytes);
    const int count = static_cast<int>(length); // names are at most 65,535 bytes
    std::wstring name(static_cast<size_t>(::MultiByteToWideChar(codePage, 0, text, count, nullptr, 0)), L'\0');
    if (!name.empty())
        ::MultiByteToWideChar(codePage, 0, text, count, name.data(), static_cast<int>(name.size()));
    std::replace(name.begin(), name.end(), L'\\', L'/');
    return name;
}
