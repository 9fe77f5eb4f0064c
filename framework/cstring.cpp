#include "framework/cstring.h"

#include "framework/exceptions.h"

#include <new>
#include <string_view>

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

namespace {

// String `id` of this module's string table, read from the resource itself
// (kernel32 alone: the console tool loads no user32): a table holds its
// strings in blocks of 16, block (id / 16) + 1, each string its length in
// UTF-16 units followed by its units. An empty string counts as missing, as
// LoadStringW counts it.
std::wstring_view StringResource(UINT id)
{
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC block = ::FindResourceW(module, MAKEINTRESOURCEW((id >> 4) + 1), MAKEINTRESOURCEW(6)); // RT_STRING
    const HGLOBAL loaded = block ? ::LoadResource(module, block) : nullptr;
    const auto* units = loaded ? static_cast<const WORD*>(::LockResource(loaded)) : nullptr;
    if (!units)
        return {};
    const WORD* const end = units + ::SizeofResource(module, block) / sizeof(WORD);
    for (UINT skip = id & 15; skip > 0 && units < end; --skip)
        units += 1 + *units;
    if (units >= end || *units == 0 || *units > end - units - 1)
        return {};
    return {reinterpret_cast<const wchar_t*>(units + 1), *units};
}

} // namespace

BOOL CString::LoadString(UINT id)
{
    const std::wstring_view resource = StringResource(id);
    if (resource.empty()) {
        m_text.clear();
        return FALSE;
    }
    Grow([&] { m_text.assign(resource.data(), resource.size()); });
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
