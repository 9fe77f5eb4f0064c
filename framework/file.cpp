#include "framework/file.h"

#include "framework/long_path.h"

#include <utility>

namespace {

DWORD AccessFor(UINT flags)
{
    switch (flags & 3) {
    case CFile::modeWrite:
        return GENERIC_WRITE;
    case CFile::modeReadWrite:
        return GENERIC_READ | GENERIC_WRITE;
    default:
        return GENERIC_READ;
    }
}

DWORD ShareFor(UINT flags)
{
    switch (flags & 0x70) {
    case CFile::shareDenyWrite:
        return FILE_SHARE_READ;
    case CFile::shareDenyRead:
        return FILE_SHARE_WRITE;
    case CFile::shareDenyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default: // compatibility and exclusive both mean: no sharing
        return 0;
    }
}

DWORD CreationFor(UINT flags)
{
    if (flags & CFile::modeCreate) {
        if (flags & CFile::modeCreateNew)
            return CREATE_NEW;
        return (flags & CFile::modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    }
    return OPEN_EXISTING;
}

// The event this thread's overlapped reads are waited for by: made on its
// first such read, closed when the thread ends. Each read resets it as it
// begins, so one event serves them all, one after another.
class ThreadReadEvent {
public:
    ThreadReadEvent() = default;
    ~ThreadReadEvent()
    {
        if (m_event)
            ::CloseHandle(m_event);
    }
    ThreadReadEvent(const ThreadReadEvent&) = delete;
    ThreadReadEvent& operator=(const ThreadReadEvent&) = delete;

    // Null when no event can be had (GetLastError tells why).
    HANDLE Get()
    {
        if (!m_event)
            m_event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        return m_event;
    }

private:
    HANDLE m_event = nullptr;
};

} // namespace

CFile::~CFile()
{
    if (IsOpen())
        ::CloseHandle(m_hFile);
}

BOOL CFile::Open(const wchar_t* path, UINT flags, CFileException* error)
{
    if (IsOpen())
        Close();

    // The name the file and its errors go by, and the path the system is handed.
    CString name;
    CString systemPath;
    if (flags & osAnyLength) {
        name = path;
        systemPath = ExtendedLengthPath(path);
    } else {
        wchar_t fullPath[MAX_PATH] = {};
        const size_t pathLength = wcsnlen(path, MAX_PATH);
        const DWORD fullLength = pathLength < MAX_PATH ? ::GetFullPathNameW(path, MAX_PATH, fullPath, nullptr) : 0;
        if (fullLength == 0 || fullLength >= MAX_PATH) {
            if (error)
                error->Set(CFileException::badPath, ERROR_FILENAME_EXCED_RANGE, path);
            return FALSE;
        }
        name = fullPath;
        systemPath = path;
    }
    return OpenAs(name, systemPath, flags, error);
}

BOOL CFile::Open(const FilePath& path, UINT flags, CFileException* error)
{
    if (IsOpen())
        Close();
    return OpenAs(path.Shown(), path.SystemForm(), flags, error);
}

BOOL CFile::OpenAs(const CString& name, const wchar_t* systemPath, UINT flags, CFileException* error)
{
    const DWORD attributes = FILE_ATTRIBUTE_NORMAL | ((flags & osOverlapped) ? FILE_FLAG_OVERLAPPED : 0);
    HANDLE handle = ::CreateFileW(systemPath, AccessFor(flags), ShareFor(flags), nullptr, CreationFor(flags), attributes,
                                  nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const LONG osError = static_cast<LONG>(::GetLastError());
        if (error)
            error->Set(CFileException::OsErrorToException(osError), osError, name);
        return FALSE;
    }
    m_hFile = handle;
    m_bOverlapped = (flags & osOverlapped) != 0;
    m_strFileName = name;
    return TRUE;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(m_hFile, &size))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(m_hFile, distance, &position, from))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(position.QuadPart);
}

UINT CFile::Read(void* buffer, UINT count)
{
    if (count == 0)
        return 0;
    DWORD read = 0;
    if (!::ReadFile(m_hFile, buffer, count, &read, nullptr))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), m_strFileName);
    return read;
}

UINT CFile::ReadAt(ULONGLONG offset, void* buffer, UINT count, bool soleRequest) const
{
    if (count == 0)
        return 0;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    if (m_bOverlapped && !soleRequest) {
        thread_local ThreadReadEvent event;
        at.hEvent = event.Get();
        if (!at.hEvent)
            AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), m_strFileName);
    }
    DWORD read = 0;
    if (!::ReadFile(m_hFile, buffer, count, &read, &at)) {
        DWORD error = ::GetLastError();
        if (error == ERROR_IO_PENDING)
            error = ::GetOverlappedResult(m_hFile, &at, &read, TRUE) ? ERROR_SUCCESS : ::GetLastError();
        if (error == ERROR_HANDLE_EOF)
            return 0;
        if (error != ERROR_SUCCESS)
            AfxThrowOsFileError(static_cast<LONG>(error), m_strFileName);
    }
    return read;
}

void CFile::Write(const void* buffer, UINT count)
{
    if (count == 0)
        return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, buffer, count, &written, nullptr))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), m_strFileName);
    if (written < count)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CFile::Flush()
{
    if (IsOpen() && !::FlushFileBuffers(m_hFile))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), m_strFileName);
}

void CFile::Close()
{
    // The file object lets go of the file and its name first, so a failure
    // to close reports no file name.
    const HANDLE handle = m_hFile;
    m_hFile = INVALID_HANDLE_VALUE;
    m_bOverlapped = false;
    m_strFileName = CString();
    if (handle != INVALID_HANDLE_VALUE && !::CloseHandle(handle))
        AfxThrowOsFileError(static_cast<LONG>(::GetLastError()), nullptr);
}
