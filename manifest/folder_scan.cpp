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

void ForEachSelectedFile(const CString& folder, int fileType, const std::function<void(const wchar_t* name)>& visit)
{
    CPathBuffer pattern;
    if (!pattern.Compose(folder, L"*.*"))
        return;
    WIN32_FIND_DATAW entry{};
    CFindHandle search(pattern.Get(), entry);
    if (!search.IsValid())
        return;
    do {
        if (IsDotEntry(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (IsSelectedFile(entry.cFileName, fileType))
            visit(entry.cFileName);
    } while (search.Next(entry));
}
