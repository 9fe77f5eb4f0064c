#include "framework/cstring.h"

#include "framework/exceptions.h"

#include <new>

namespace {

// Runs a growing operation, turning the standard library's allocation
// failure into the framework's out-of-memory exception.
template <typename Action>
void Grow(Action action)
{
    try {
        action();
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

} // namespace

CString::CString(const wchar_t* text)
{
    Grow([&] { m_text = text ? text : L""; });
}

CString::CString(const wchar_t* text, size_t length)
{
    Grow([&] { m_text.assign(text, length); });
}

CString& CString::operator+=(const wchar_t* text)
{
    Grow([&] { m_text += text ? text : L""; });
    return *this;
}

CString& CString::operator+=(const CString& text)
{
    Grow([&] { m_text += text.m_text; });
    return *this;
}

int CString::Replace(const wchar_t* what, const wchar_t* with)
{
    const std::wstring from(what);
    const std::wstring to(with);
    if (from.empty())
        return 0;
    int count = 0;
    Grow([&] {
        for (size_t at = m_text.find(from); at != std::wstring::npos; at = m_text.find(from, at + to.size())) {
            m_text.replace(at, from.size(), to);
            ++count;
        }
    });
    return count;
}

BOOL CString::LoadString(UINT id)
{
    const wchar_t* resource = nullptr;
    // With a zero buffer size LoadStringW hands out a pointer into the
    // resource itself, so strings of any length load whole.
    const int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&resource), 0);
    if (length <= 0 || resource == nullptr) {
        m_text.clear();
        return FALSE;
    }
    Grow([&] { m_text.assign(resource, static_cast<size_t>(length)); });
    return TRUE;
}

CString operator+(CString left, const CString& right)
{
    left += right;
    return left;
}

CString operator+(CString left, const wchar_t* right)
{
    left += right;
    return left;
}
