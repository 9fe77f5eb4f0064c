#include "release/trusted_keys.h"

#include "framework/exception_report.h"
#include "framework/file_replace.h"
#include "framework/message_text.h"
#include "manifest/folder_scan.h"
#include "manifest/small_file.h"
#include "res/resource.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace {

// A fingerprint as a file name: SSH's base64 with the characters a name
// cannot hold replaced as base64url writes them.
CString FileNameOf(const PublicKey& key)
{
    std::wstring name = FormatName(key.format);
    name += L'-';
    for (wchar_t unit : key.fingerprint.Str())
        name += unit == L'/' ? L'_' : unit == L'+' ? L'-' : unit == L':' ? L'_' : unit;
    name += L".key";
    return CString(std::move(name));
}

bool SameFingerprint(const CString& given, const CString& kept)
{
    const std::wstring& a = given.Str();
    const std::wstring& b = kept.Str();
    // SSH's are base64, case-sensitive; the others hex, in either case.
    if (b.rfind(L"SHA256:", 0) == 0)
        return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

void MakeFolder(const CString& folder)
{
    ::CreateDirectoryW(folder, nullptr);
}

// %APPDATA%\\Quillfen: the user's roaming settings.
CString QuillfenFolder()
{
    wchar_t appData[MAX_PATH];
    const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    const CString folder = length > 0 && length < MAX_PATH ? CString(appData) : CString(L".");
    return folder + L"\\Quillfen";
}

} // namespace

bool ReadKeyFile(const CString& file, std::string& bytes, PublicKey& key, CString& error)
{
    CFileException openError;
    const SmallFileRead read = ReadSmallFile(file, kKeyFileLimit, openError, [&bytes](const unsigned char* data, size_t count) {
        bytes.assign(reinterpret_cast<const char*>(data), count);
    });
    if (read == SmallFileRead::Unopened) {
        error = ExceptionReportText(&openError);
        return false;
    }
    CString reason;
    if (read == SmallFileRead::TooLarge || !ReadPublicKey(bytes, key, reason)) {
        error = FormatText(IDS_KEY_UNREADABLE, {file, read == SmallFileRead::TooLarge ? FormatText(IDS_KEY_NOT_A_KEY) : reason});
        return false;
    }
    return true;
}

CString TrustedKeysFolder()
{
    return QuillfenFolder() + L"\\trusted-keys";
}

std::vector<TrustedKey> ReadTrustedKeys()
{
    const CString folder = TrustedKeysFolder();
    std::vector<CString> files;
    ForEachFolderEntry(folder, PathReach::AnyLength, [&files, &folder](const WIN32_FIND_DATAW& entry) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            files.push_back(folder + L"\\" + entry.cFileName);
    });
    std::sort(files.begin(), files.end(), [](const CString& a, const CString& b) { return a.Str() < b.Str(); });
    std::vector<TrustedKey> keys;
    for (const CString& file : files) {
        std::string bytes;
        CFileException openError;
        try {
            if (ReadSmallFile(file, kKeyFileLimit, openError, [&bytes](const unsigned char* data, size_t count) {
                    bytes.assign(reinterpret_cast<const char*>(data), count);
                }) != SmallFileRead::Read)
                continue;
        } catch (CFileException* error) {
            error->Delete();
            continue;
        }
        TrustedKey trusted;
        CString reason;
        if (ReadPublicKey(bytes, trusted.key, reason)) {
            trusted.file = file;
            keys.push_back(std::move(trusted));
        }
    }
    return keys;
}

CString KeepTrustedKey(const PublicKey& key, const std::string& bytes)
{
    const CString folder = TrustedKeysFolder();
    MakeFolder(QuillfenFolder());
    MakeFolder(folder);
    const CString file = folder + L"\\" + FileNameOf(key);
    AfxWriteFileInPlace(file, bytes.data(), bytes.size());
    return file;
}

bool RemoveTrustedKey(const CString& fingerprint, PublicKey& removed)
{
    for (const TrustedKey& trusted : ReadTrustedKeys())
        if (SameFingerprint(fingerprint, trusted.key.fingerprint) && AfxRemoveFile(trusted.file)) {
            removed = trusted.key;
            return true;
        }
    return false;
}
