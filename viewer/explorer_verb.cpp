#include "viewer/explorer_verb.h"

#include "framework/message_text.h"
#include "framework/registry_key.h"
#include "res/resource.h"

#include <shlobj.h>

const wchar_t* const kExplorerVerbKeys[3] = {
    L"Software\\Classes\\Directory\\shell\\QuillfenVerify",
    L"Software\\Classes\\SystemFileAssociations\\.zip\\shell\\QuillfenVerify",
    L"Software\\Classes\\SystemFileAssociations\\.sfv\\shell\\QuillfenVerify",
};

namespace {

// The system's text for an error code.
CString SystemErrorText(LONG error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    CString result = length ? CString(text, length) : NumberText(static_cast<unsigned long>(error));
    ::LocalFree(text);
    result.Replace(L"\r\n", L"");
    return result;
}

bool Failed(LONG error, const wchar_t* key, CString& failure)
{
    if (error == ERROR_SUCCESS)
        return false;
    failure = FormatText(IDS_VIEWER_REGISTRY_FAILED, {CString(L"HKEY_CURRENT_USER\\") + key, SystemErrorText(error)});
    return true;
}

// A key with no values and no subkeys.
bool IsEmptyKey(const wchar_t* path)
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD subkeys = 0;
    DWORD values = 0;
    const LONG result = ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                           nullptr, nullptr, nullptr);
    ::RegCloseKey(key);
    return result == ERROR_SUCCESS && subkeys == 0 && values == 0;
}

// Removes the keys on the verb's way ("shell", the extension's key, the
// kind's key) that registering may have made and that hold nothing now, so
// that unregistering (and so the uninstall) leaves the user's classes as
// they were; Software\Classes itself stays.
void RemoveEmptyParents(const wchar_t* verbKey)
{
    std::wstring path = verbKey;
    for (;;) {
        path.erase(path.find_last_of(L'\\'));
        if (path == L"Software\\Classes")
            return;
        if (!IsEmptyKey(path.c_str()) || ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) != ERROR_SUCCESS)
            return;
    }
}

} // namespace

CString ExplorerVerbCommand(const CString& program)
{
    return CString(L"\"") + program + L"\" \"%1\"";
}

bool RegisterExplorerVerb(const CString& program, CString& failure)
{
    const CString title = FormatText(IDS_VIEWER_VERB);
    const CString icon = CString(L"\"") + program + L"\",0";
    for (const wchar_t* path : kExplorerVerbKeys) {
        CRegistryKey verb;
        if (Failed(verb.Create(HKEY_CURRENT_USER, path), path, failure) || Failed(verb.SetText(nullptr, title), path, failure) ||
            Failed(verb.SetText(L"Icon", icon), path, failure))
            return false;
        const CString commandPath = CString(path) + L"\\command";
        CRegistryKey command;
        if (Failed(command.Create(HKEY_CURRENT_USER, commandPath), commandPath, failure) ||
            Failed(command.SetText(nullptr, ExplorerVerbCommand(program)), commandPath, failure))
            return false;
    }
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

bool UnregisterExplorerVerb(CString& failure)
{
    for (const wchar_t* path : kExplorerVerbKeys) {
        if (Failed(CRegistryKey::DeleteTree(HKEY_CURRENT_USER, path), path, failure))
            return false;
        RemoveEmptyParents(path);
    }
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}
