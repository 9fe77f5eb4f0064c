#include "archive/extracted_path.h"

namespace {

bool IsSeparator(wchar_t ch)
{
    return ch == L'/' || ch == L'\\';
}

} // namespace

bool ExtractedPath(const std::wstring& name, std::wstring& path)
{
    path.clear();
    if (!name.empty() && IsSeparator(name.front()))
        return false;
    if (name.find(L':') != std::wstring::npos)
        return false;
    size_t at = 0;
    while (at <= name.size()) {
        size_t end = at;
        while (end < name.size() && !IsSeparator(name[end]))
            ++end;
        std::wstring component = name.substr(at, end - at);
        at = end + 1;
        if (component.empty() || component == L".")
            continue;
        if (component == L"..")
            return false;
        const size_t kept = component.find_last_not_of(L". ");
        if (kept == std::wstring::npos)
            return false; // "...", " ": Windows makes of it what the name does not say
        component.resize(kept + 1);
        if (!path.empty())
            path += L'/';
        path += component;
    }
    return true;
}
