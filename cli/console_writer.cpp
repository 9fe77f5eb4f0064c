#include "cli/console_writer.h"

#include <algorithm>

namespace {

// Console writes go in pieces of at most this many code units.
constexpr size_t kConsolePiece = 8192;

bool IsConsoleHandle(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(handle, &mode);
}

bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

std::string ToUtf8(const std::wstring& text)
{
    const int units = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), units, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

std::wstring FromUtf8(const std::string& bytes)
{
    const int count = static_cast<int>(bytes.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), count, nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring text(static_cast<size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), count, text.data(), units);
    return text;
}

} // namespace

ConsoleWriter::ConsoleWriter(DWORD stream)
    : m_handle(::GetStdHandle(stream)), m_isConsole(IsConsoleHandle(m_handle))
{
}

bool ConsoleWriter::IsOpen() const
{
    return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE;
}

void ConsoleWriter::WriteLine(const CString& text)
{
    Write(text.Str() + L"\r\n");
}

void ConsoleWriter::Write(const std::wstring& text)
{
    if (!IsOpen() || text.empty())
        return;
    if (m_isConsole)
        WriteToConsole(text);
    else
        WriteBytes(ToUtf8(text));
}

void ConsoleWriter::WriteUtf8(const std::string& bytes)
{
    if (!IsOpen() || bytes.empty())
        return;
    if (m_isConsole)
        WriteToConsole(FromUtf8(bytes));
    else
        WriteBytes(bytes);
}

int ConsoleWriter::Columns() const
{
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (m_isConsole && ::GetConsoleScreenBufferInfo(m_handle, &info) && info.dwSize.X > 0)
        return info.dwSize.X;
    return 80;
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

void ConsoleWriter::WriteBytes(const std::string& bytes)
{
    if (bytes.empty())
        return;
    DWORD written = 0;
    ::WriteFile(m_handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
