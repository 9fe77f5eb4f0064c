// Lines of text to standard output or standard error: UTF-16 through the
// console when the stream is one, UTF-8 bytes when it goes to a file or pipe.
#pragma once

#include "framework/cstring.h"

class ConsoleWriter {
public:
    // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit ConsoleWriter(DWORD stream);

    // Writes the text and CR LF. A stream that is closed or gone takes
    // nothing and reports nothing.
    void WriteLine(const CString& text);

private:
    void WriteToConsole(const std::wstring& text);
    void WriteAsUtf8(const std::wstring& text);

    HANDLE m_handle;
    bool m_isConsole;
};
