#include "framework/file_replace.h"

#include "framework/long_path.h"

void AfxReplaceFile(const wchar_t* from, const wchar_t* to)
{
    if (!::MoveFileExW(ExtendedLengthPath(from), ExtendedLengthPath(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), to);
}

bool AfxRemoveFile(const wchar_t* path)
{
    return ::DeleteFileW(ExtendedLengthPath(path)) != FALSE;
}
