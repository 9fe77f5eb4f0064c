#include "framework/long_path.h"

#include "framework/exceptions.h"

#include <cwchar>
#include <new>
#include <string>
#include <utility>

namespace {

constexpr wchar_t kExtended[] = L"\\\\?\\";
constexpr wchar_t kDevice[] = L"\\\\.\\";
constexpr size_t kPrefixLength = 4;

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// `path` in the extended-length form: runs of backslashes after the prefix
// made single. The system takes each of them as an empty name there, which
// nothing has.
std::wstring SingleSeparators(const std::wstring& path)
{
    std::wstring single = path.substr(0, kPrefixLength);
    for (size_t at = kPrefixLength; at < path.size(); ++at)
        if (path[at] != L'\\' || single.back() != L'\\')
            single += path[at];
    return single;
}

// `path` made absolute by the system; empty when it cannot be.
std::wstring FullPath(const wchar_t* path)
{
    std::wstring full;
    for (DWORD size = ::GetFullPathNameW(path, 0, nullptr, nullptr); size != 0;) {
        full.resize(size);
        const DWORD length = ::GetFullPathNameW(path, size, full.data(), nullptr);
        if (length < size) {
            full.resize(length);
            return full;
        }
        size = length; // the current folder grew meanwhile
    }
    return std::wstring();
}

std::wstring ExtendedForm(const wchar_t* path)
{
    const std::wstring given(path);
    if (StartsWith(given, kExtended))
        return given;
    const std::wstring full = FullPath(path);
    if (full.empty())
        return given;
    if (StartsWith(full, kExtended))
        return full;
    // "\\.\" is the device namespace that "\\?\" names too, but normalised.
    if (StartsWith(full, kDevice))
        return kExtended + full.substr(kPrefixLength);
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return kExtended + full;
}

} // namespace

CString ExtendedLengthPath(const wchar_t* path)
{
    try {
        std::wstring extended = ExtendedForm(path);
        return CString(StartsWith(extended, kExtended) ? SingleSeparators(extended) : std::move(extended));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

FilePath FilePath::Child(const wchar_t* name) const
{
    try {
        std::wstring exact = SystemForm().Str();
        while (exact.size() > kPrefixLength && exact.back() == L'\\')
            exact.pop_back(); // a root ("\\?\C:\"), or a folder given with a separator at its end
        exact += L'\\';
        for (const wchar_t* unit = name; *unit != L'\0'; ++unit)
            exact += *unit == L'/' ? L'\\' : *unit;
        return FilePath(m_shown + L"\\" + name, CString(std::move(exact)));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

FilePath FilePath::Resolved() const
{
    return FilePath(m_shown, SystemForm());
}

CString FilePath::SystemForm() const
{
    return m_exact.IsEmpty() ? ExtendedLengthPath(m_shown) : m_exact;
}
