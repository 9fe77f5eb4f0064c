// CString: the program's UTF-16 text type, a thin value wrapper over std::wstring.
// Growing a string never returns a half-built result: running out of memory
// raises the framework's CMemoryException instead of std::bad_alloc.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

class CString {
public:
    CString() = default;
    CString(const wchar_t* text);
    CString(const wchar_t* text, size_t length);
    // Takes the text over; never allocates.
    explicit CString(std::wstring&& text) noexcept : m_text(std::move(text)) {}

    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    const std::wstring& Str() const { return m_text; }

    CString& operator+=(const wchar_t* text);
    CString& operator+=(const CString& text);

    // Replaces every occurrence of `what` with `with`; returns the count.
    int Replace(const wchar_t* what, const wchar_t* with);

    // Loads a string-table entry of the program's module; false (text emptied)
    // when there is none.
    BOOL LoadString(UINT id);

    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const CString& a, const CString& b) { return a.m_text != b.m_text; }

private:
    std::wstring m_text;
};

CString operator+(CString left, const CString& right);
CString operator+(CString left, const wchar_t* right);
