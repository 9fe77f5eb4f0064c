// Text to standard output or standard error: UTF-16 through the console
// when the stream is one, UTF-8 bytes when it goes to a file or pipe.
#pragma once

#include "framework/cstring.h"

#include <string>

class ConsoleWriter {
public:
    // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE.
    explicit ConsoleWriter(DWORD stream);

    // Writes the text and CR LF. A stream that is closed or gone takes
    // nothing and reports nothing.
    void WriteLine(const CString& text);
    // Writes the text as it stands, without a line end.
    void Write(const std::wstring& text);
    // Writes text that is already UTF-8: the bytes as they are to a file or
    // pipe, the same characters to a console.
    void WriteUtf8(const std::string& bytes);

    bool IsConsole() const { return m_isConsole; }
    // The console's width in character cells; 80 when the stream is no console.
    int Columns() const;

private:
    bool IsOpen() const;
    void WriteToConsole(const std::wstring& text);
    void WriteBytes(const std::string& bytes);

    HANDLE m_handle;
    bool m_isConsole;
};
