// CPathBuffer: a path composed as folder, one backslash and a tail, in a
// zero-filled buffer of MAX_PATH characters. Composition refuses what does
// not fit with its terminating zero, so no input can overrun the buffer.
#pragma once

#include <windows.h>

class CPathBuffer {
public:
    // False, leaving the buffer empty, when the path needs more than
    // MAX_PATH characters with its terminating zero.
    bool Compose(const wchar_t* folder, const wchar_t* tail);
    const wchar_t* Get() const { return m_path; }

private:
    wchar_t m_path[MAX_PATH] = {};
};
