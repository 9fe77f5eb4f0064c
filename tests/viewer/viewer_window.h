// What the window's tests share: filecrcw.exe started on a path and waited
// for, its rows, the clipboard, and waits for a state to come.
#pragma once

#include "filecrc_runner.h"
#include "program_driver.h"
#include "viewer_test_context.h"

#include "res/resource.h"

#include <string>
#include <vector>

using Rows = std::vector<std::vector<std::wstring>>;

constexpr int kColumns = 5;

inline std::wstring Wide(const std::string& utf8)
{
    const int count = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), count);
    return text;
}

template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs = kStateTimeoutMs)
{
    const ULONGLONG until = ::GetTickCount64() + timeoutMs;
    while (!condition()) {
        if (::GetTickCount64() > until)
            return false;
        ::Sleep(20);
    }
    return true;
}

inline std::wstring Quoted(const std::wstring& argument)
{
    return QuoteArgument(argument);
}

inline std::vector<std::wstring> SplitLines(const std::wstring& text)
{
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

inline std::wstring ClipboardText()
{
    std::wstring text;
    if (!::OpenClipboard(nullptr))
        return L"<clipboard not open>";
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(::GlobalLock(data));
        ::GlobalUnlock(data);
    }
    ::CloseClipboard();
    return text;
}

// The window over a release, until it has shown its verdict.
class Window {
public:
    explicit Window(const std::wstring& arguments) : m_program(g_filecrcwPath, kStateTimeoutMs, arguments) {}

    ProgramDriver& Program() { return m_program; }
    bool WaitUntilDone(DWORD timeoutMs = kStateTimeoutMs)
    {
        return WaitFor([&] { return !Text(IDC_VERDICT).empty() && ::IsWindowEnabled(m_program.Control(IDC_COPY_REPORT)); },
                       timeoutMs);
    }
    std::wstring Text(int id) const { return m_program.Text(id); }
    Rows ShownRows() const { return m_program.ListRows(IDC_RESULTS, kColumns); }

private:
    ProgramDriver m_program;
};
