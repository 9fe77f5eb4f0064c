#include "framework/registry_key.h"

#include <vector>

LONG CRegistryKey::Create(HKEY root, const wchar_t* path)
{
    Close();
    return ::RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &m_key,
                             nullptr);
}

LONG CRegistryKey::Open(HKEY root, const wchar_t* path)
{
    Close();
    return ::RegOpenKeyExW(root, path, 0, KEY_READ, &m_key);
}

void CRegistryKey::Close()
{
    if (m_key)
        ::RegCloseKey(m_key);
    m_key = nullptr;
}

LONG CRegistryKey::SetText(const wchar_t* name, const CString& text)
{
    const DWORD bytes = static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t));
    return ::RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()), bytes);
}

bool CRegistryKey::GetText(const wchar_t* name, CString& text) const
{
    DWORD type = 0;
    DWORD bytes = 0;
    if (::RegQueryValueExW(m_key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    std::vector<wchar_t> value(bytes / sizeof(wchar_t) + 1, L'\0');
    if (::RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) != ERROR_SUCCESS)
        return false;
    text = CString(value.data());
    return true;
}

LONG CRegistryKey::DeleteTree(HKEY root, const wchar_t* path)
{
    const LONG result = ::RegDeleteTreeW(root, path);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

bool CRegistryKey::Exists(HKEY root, const wchar_t* path)
{
    CRegistryKey key;
    return key.Open(root, path) == ERROR_SUCCESS;
}
