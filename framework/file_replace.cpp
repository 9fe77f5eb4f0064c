#include "framework/file_replace.h"

#include "framework/file.h"

#include <string>

namespace {

// Names tried for the new file before giving up, should files of those
// names be there (left behind by a process of the same id).
constexpr unsigned kTemporaryNames = 100;

// "OUT.<process id>.tmp", then "OUT.<process id>.<n>.tmp".
CString TemporaryName(const wchar_t* target, unsigned attempt)
{
    std::wstring name = target;
    name += L"." + std::to_wstring(::GetCurrentProcessId());
    if (attempt > 0)
        name += L"." + std::to_wstring(attempt);
    name += L".tmp";
    return CString(name.c_str(), name.size());
}

bool NameTaken(const CFileException& openError)
{
    return openError.m_lOsError == ERROR_FILE_EXISTS || openError.m_lOsError == ERROR_ALREADY_EXISTS;
}

} // namespace

void AfxReplaceFile(const wchar_t* from, const wchar_t* to)
{
    if (!::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), to);
}

bool AfxRemoveFile(const wchar_t* path)
{
    return ::DeleteFileW(path) != FALSE;
}

void AfxWriteFileInPlace(const wchar_t* target, const void* bytes, size_t count)
{
    CFile file;
    CString temporary;
    for (unsigned attempt = 0;; ++attempt) {
        temporary = TemporaryName(target, attempt);
        CFileException openError;
        if (file.Open(temporary, CFile::modeCreate | CFile::modeCreateNew | CFile::modeWrite | CFile::shareExclusive,
                      &openError))
            break;
        if (!NameTaken(openError) || attempt + 1 == kTemporaryNames)
            AfxThrowFileException(openError.m_cause, openError.m_lOsError, openError.m_strFileName);
    }
    try {
        const auto* at = static_cast<const unsigned char*>(bytes);
        for (size_t left = count; left > 0;) {
            const UINT piece = static_cast<UINT>(left < 0x40000000u ? left : 0x40000000u);
            file.Write(at, piece);
            at += piece;
            left -= piece;
        }
        // A rename is not a flush: without this the new name could show
        // data that never reached the disk.
        file.Flush();
        file.Close();
        AfxReplaceFile(temporary, target);
    } catch (CException*) {
        if (file.IsOpen()) {
            try {
                file.Close();
            } catch (CException* error) {
                error->Delete();
            }
        }
        AfxRemoveFile(temporary);
        throw;
    }
}
