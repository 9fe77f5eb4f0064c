// CRegistryKey: a key of the registry, closed with the object.
#pragma once

#include "framework/cstring.h"

class CRegistryKey {
public:
    CRegistryKey() = default;
    ~CRegistryKey() { Close(); }
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;

    // Opens `path` under `root`, made with the keys on its way when missing;
    // the system's error code (ERROR_SUCCESS when open).
    LONG Create(HKEY root, const wchar_t* path);
    // Opens an existing key for reading.
    LONG Open(HKEY root, const wchar_t* path);
    void Close();

    // A text value; `name` null or empty for the key's default value.
    LONG SetText(const wchar_t* name, const CString& text);
    // False when there is no such text value.
    bool GetText(const wchar_t* name, CString& text) const;

    // Removes `path` under `root` with everything under it; a key that is
    // not there counts as removed.
    static LONG DeleteTree(HKEY root, const wchar_t* path);
    static bool Exists(HKEY root, const wchar_t* path);

private:
    HKEY m_key = nullptr;
};
