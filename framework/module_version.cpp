#include "framework/module_version.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

CString AfxProgramVersion()
{
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16)); // RT_VERSION
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded ? ::LockResource(loaded) : nullptr);
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    if (bytes == nullptr)
        return CString();
    // The fixed part follows the block's key, on a 4-byte boundary, and
    // opens with its signature.
    constexpr DWORD kSignature = 0xFEEF04BD;
    for (DWORD at = 0; at + sizeof(VS_FIXEDFILEINFO) <= size; at += 4) {
        VS_FIXEDFILEINFO fixed;
        std::memcpy(&fixed, bytes + at, sizeof fixed);
        if (fixed.dwSignature != kSignature)
            continue;
        wchar_t text[48];
        std::swprintf(text, 48, L"%u.%u.%u.%u", HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
                      HIWORD(fixed.dwFileVersionLS), LOWORD(fixed.dwFileVersionLS));
        return text;
    }
    return CString();
}
