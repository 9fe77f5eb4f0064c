#include "framework/exceptions.h"

void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CMemoryException* CMemoryException::Instance()
{
    static CMemoryException instance;
    return &instance;
}

CFileException::CFileException(int cause, LONG osError, const wchar_t* fileName)
    : CException(true), m_cause(cause), m_lOsError(osError), m_strFileName(fileName)
{
}

void CFileException::Set(int cause, LONG osError, const wchar_t* fileName)
{
    m_cause = cause;
    m_lOsError = osError;
    m_strFileName = CString(fileName);
}

int CFileException::OsErrorToException(LONG osError)
{
    switch (osError) {
    case NO_ERROR:
        return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_INVALID_ACCESS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_CANNOT_MAKE:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

void AfxThrowMemoryException()
{
    throw CMemoryException::Instance();
}

void AfxThrowFileException(int cause, LONG osError, const wchar_t* fileName)
{
    // The exception object itself may need memory; without it the report
    // becomes the out-of-memory one.
    CFileException* error = nullptr;
    try {
        error = new CFileException(cause, osError, fileName);
    } catch (...) {
        AfxThrowMemoryException();
    }
    throw error;
}

void AfxThrowOsFileError(LONG osError, const wchar_t* fileName)
{
    AfxThrowFileException(CFileException::OsErrorToException(osError), osError, fileName);
}
