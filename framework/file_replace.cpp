#include "framework/file_replace.h"

void AfxReplaceFile(const wchar_t* from, const wchar_t* to)
{
    if (!::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), to);
}

bool AfxRemoveFile(const wchar_t* path)
{
    return ::DeleteFileW(path) != FALSE;
}
