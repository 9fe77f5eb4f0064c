// CFindHandle: a folder search started with FindFirstFileW, closed on
// destruction.
#pragma once

#include <windows.h>

class CFindHandle {
public:
    // Starts the search; IsValid() tells whether it found a first entry.
    CFindHandle(const wchar_t* pattern, WIN32_FIND_DATAW& first) : m_handle(::FindFirstFileW(pattern, &first)) {}
    ~CFindHandle()
    {
        if (IsValid())
            ::FindClose(m_handle);
    }
    CFindHandle(const CFindHandle&) = delete;
    CFindHandle& operator=(const CFindHandle&) = delete;

    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    // Fills `next` with the next entry; false at the end or on an error.
    bool Next(WIN32_FIND_DATAW& next) { return ::FindNextFileW(m_handle, &next) != FALSE; }

private:
    HANDLE m_handle;
};
