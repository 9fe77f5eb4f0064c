#include "manifest/lines.h"

#include <string>

CString VersionLine(const CString& version)
{
    return CString(L"Version:") + version + L"\r\n";
}

CString EntryLine(const wchar_t* name, uint32_t checksum)
{
    return CString(name) + L";" + std::to_wstring(checksum).c_str() + L"\r\n";
}

CString FolderLine(const CString& folder)
{
    return CString(L"Folder:") + folder + L"\r\n";
}
