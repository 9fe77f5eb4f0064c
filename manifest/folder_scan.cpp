#include "manifest/folder_scan.h"

#include "framework/exceptions.h"
#include "framework/find_handle.h"
#include "framework/path_buffer.h"
#include "manifest/selection.h"

#include <cwchar>

namespace {

bool IsDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// Calls `visit` with each entry the search `pattern` finds but "." and "..",
// to the end of the listing. Only ERROR_NO_MORE_FILES ends it: any other
// error of FindNextFileW is a listing cut short.
bool ListEntries(const wchar_t* pattern, const std::function<void(const WIN32_FIND_DATAW& entry)>& visit)
{
    DWORD error = ERROR_NO_MORE_FILES;
    {
        WIN32_FIND_DATAW entry{};
        CFindHandle search(pattern, entry);
        if (!search.IsValid())
            return ::GetLastError() == ERROR_FILE_NOT_FOUND; // no entry at all
        do {
            if (!IsDotEntry(entry.cFileName))
                visit(entry);
        } while (search.Next(entry));
        error = ::GetLastError();
    }
    ::SetLastError(error); // as it was before the search was closed
    return error == ERROR_NO_MORE_FILES;
}

} // namespace

bool ForEachFolderEntry(const FilePath& folder, const std::function<void(const WIN32_FIND_DATAW& entry)>& visit)
{
    return ListEntries(folder.Child(L"*.*").SystemForm(), visit);
}

bool ForEachFolderEntry(const CString& folder, PathReach reach,
                        const std::function<void(const WIN32_FIND_DATAW& entry)>& visit)
{
    if (reach == PathReach::AnyLength)
        return ForEachFolderEntry(FilePath(folder), visit);
    CPathBuffer pattern;
    if (!pattern.Compose(folder, L"*.*")) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    return ListEntries(pattern.Get(), visit);
}

bool ForEachSelectedFile(const CString& folder, int fileType, PathReach reach,
                         const std::function<void(const WIN32_FIND_DATAW& file)>& visit)
{
    return ForEachFolderEntry(folder, reach, [&](const WIN32_FIND_DATAW& entry) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsSelectedFile(entry.cFileName, fileType))
            visit(entry);
    });
}

void ForEachSelectedFileOrRaise(const CString& folder, int fileType, PathReach reach,
                                const std::function<void(const WIN32_FIND_DATAW& file)>& visit)
{
    if (!ForEachSelectedFile(folder, fileType, reach, visit))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), folder);
}

bool IsNothingThereError(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return true;
    default:
        return false;
    }
}

bool IsNoFolderError(DWORD error)
{
    return IsNothingThereError(error) || error == ERROR_DIRECTORY || error == ERROR_INVALID_NAME ||
           error == ERROR_BAD_PATHNAME;
}
