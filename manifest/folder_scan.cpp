#include "manifest/folder_scan.h"

#include "framework/find_handle.h"
#include "framework/path_buffer.h"
#include "manifest/selection.h"

#include <cwchar>

namespace {

bool IsDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

} // namespace

bool ForEachFolderEntry(const CString& folder, const std::function<void(const WIN32_FIND_DATAW& entry)>& visit)
{
    CPathBuffer pattern;
    if (!pattern.Compose(folder, L"*.*")) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    WIN32_FIND_DATAW entry{};
    CFindHandle search(pattern.Get(), entry);
    if (!search.IsValid())
        return false;
    do {
        if (!IsDotEntry(entry.cFileName))
            visit(entry);
    } while (search.Next(entry));
    return true;
}

void ForEachSelectedFile(const CString& folder, int fileType, const std::function<void(const WIN32_FIND_DATAW& file)>& visit)
{
    ForEachFolderEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsSelectedFile(entry.cFileName, fileType))
            visit(entry);
    });
}
