// The framework's exceptions. They are thrown by pointer; whoever handles one
// calls Delete() on it when done (the out-of-memory object is a single
// static instance that Delete() leaves alone).
#pragma once

#include "framework/cstring.h"

class CException {
public:
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;

    // Releases the exception object after handling.
    void Delete();

protected:
    explicit CException(bool autoDelete) : m_bAutoDelete(autoDelete) {}
    virtual ~CException() = default;

private:
    bool m_bAutoDelete;
};

class CMemoryException : public CException {
public:
    // The one instance, available even when no memory is left.
    static CMemoryException* Instance();

private:
    CMemoryException() : CException(false) {}
};

class CFileException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    explicit CFileException(int cause = none, LONG osError = -1, const wchar_t* fileName = nullptr);

    // Fills this record as a failed call would: cause, system error, file.
    void Set(int cause, LONG osError, const wchar_t* fileName);

    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const wchar_t* fileName = nullptr);
// Throws a CFileException whose cause is derived from a system error code.
[[noreturn]] void AfxThrowOsFileError(LONG osError, const wchar_t* fileName);
