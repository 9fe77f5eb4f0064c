#include "viewer/explorer_verb.h"

#include "framework/message_text.h"
#include "framework/registry_key.h"
#include "res/resource.h"

#include <shlobj.h>

namespace {

// The lists named in full rather than by their extension, for the verb on
// every file ("*"), which Windows offers where the name matches.
constexpr wchar_t kListNames[] = L"System.FileName:=\"SHA256SUMS\" OR System.FileName:=\"SHA512SUMS\" OR "
                                 L"System.FileName:=\"MD5SUMS\" OR System.FileName:=\"checksums.txt\" OR "
                                 L"System.FileName:=\"filecrc.txt\"";

// One verb's key under HKEY_CURRENT_USER, its menu text, what the program
// is given before the item, and the condition of the items it is offered on.
struct Verb {
    const wchar_t* key;
    UINT title;
    const wchar_t* options;
    const wchar_t* appliesTo;
};

const Verb kVerbs[] = {
    {L"Software\\Classes\\Directory\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", nullptr},
    {L"Software\\Classes\\SystemFileAssociations\\.zip\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", nullptr},
    {L"Software\\Classes\\SystemFileAssociations\\.sfv\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", nullptr},
    {L"Software\\Classes\\SystemFileAssociations\\.sha256\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", nullptr},
    {L"Software\\Classes\\SystemFileAssociations\\.sha512\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", nullptr},
    {L"Software\\Classes\\SystemFileAssociations\\.sha1\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", nullptr},
    {L"Software\\Classes\\SystemFileAssociations\\.md5\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", nullptr},
    {L"Software\\Classes\\*\\shell\\QuillfenVerify", IDS_VIEWER_VERB, L"", kListNames},
    {L"Software\\Classes\\*\\shell\\QuillfenDigests", IDS_VIEWER_DIGEST_VERB, L"--one-file ", nullptr},
};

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

// Removes the keys on the verb's way ("shell", the extension's key, "*")
// that registering may have made and that hold nothing now;
// Software\Classes, Directory and SystemFileAssociations stay.
void RemoveEmptyParents(const wchar_t* verbKey)
{
    std::wstring path = verbKey;
    for (;;) {
        path.erase(path.find_last_of(L'\\'));
        if (path == L"Software\\Classes\\Directory" || path == L"Software\\Classes\\SystemFileAssociations" ||
            path == L"Software\\Classes")
            return;
        if (!IsEmptyKey(path.c_str()) || ::RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) != ERROR_SUCCESS)
            return;
    }
}

} // namespace

CString ExplorerVerbCommand(const CString& program, const wchar_t* options)
{
    return CString(L"\"") + program + L"\" " + options + L"\"%1\"";
}

bool RegisterExplorerVerb(const CString& program, CString& failure)
{
    const CString icon = CString(L"\"") + program + L"\",0";
    for (const Verb& entry : kVerbs) {
        const wchar_t* path = entry.key;
        CRegistryKey verb;
        if (Failed(verb.Create(HKEY_CURRENT_USER, path), path, failure) ||
            Failed(verb.SetText(nullptr, FormatText(entry.title)), path, failure) ||
            Failed(verb.SetText(L"Icon", icon), path, failure) ||
            (entry.appliesTo && Failed(verb.SetText(L"AppliesTo", entry.appliesTo), path, failure)))
            return false;
        const CString commandPath = CString(path) + L"\\command";
        CRegistryKey command;
        if (Failed(command.Create(HKEY_CURRENT_USER, commandPath), commandPath, failure) ||
            Failed(command.SetText(nullptr, ExplorerVerbCommand(program, entry.options)), commandPath, failure))
            return false;
    }
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}

bool UnregisterExplorerVerb(CString& failure)
{
    for (const Verb& entry : kVerbs) {
        if (Failed(CRegistryKey::DeleteTree(HKEY_CURRENT_USER, entry.key), entry.key, failure))
            return false;
        RemoveEmptyParents(entry.key);
    }
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return true;
}
