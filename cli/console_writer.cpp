#include "cli/console_writer.h"

#include <algorithm>
#include <string>

namespace {

// Console writes go in pieces of at most this many code units.
constexpr size_t kConsolePiece = 8192;

bool IsConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(handle, &mode);
}

bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

} // namespace

ConsoleWriter::ConsoleWriter(DWORD stream) : m_handle(::GetStdHandle(stream)), m_isConsole(IsConsole(m_handle))
{
}

void ConsoleWriter::WriteLine(const CString& text)
{
    if (m_handle == nullptr || m_handle == INVALID_HANDLE_VALUE)
        return;
    const std::wstring line = text.Str() + L"\r\n";
    if (m_isConsole)
        WriteToConsole(line);
    else
        WriteAsUtf8(line);
}

void ConsoleWriter::WriteToConsole(const std::wstring& text)
{
    for (size_t at = 0; at < text.size();) {
        size_t count = std::min(kConsolePiece, text.size() - at);
        // A surrogate pair stays in one piece.
        if (at + count < text.size() && IsHighSurrogate(text[at + count - 1]))
            --count;
        DWORD written = 0;
        if (!::WriteConsoleW(m_handle, text.data() + at, static_cast<DWORD>(count), &written, nullptr))
            return;
        at += count;
    }
}

void ConsoleWriter::WriteAsUtf8(const std::wstring& text)
{
    const int units = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return;
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, bytes.data(), size, nullptr, nullptr);
    DWORD written = 0;
    ::WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
