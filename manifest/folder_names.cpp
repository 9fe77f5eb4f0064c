#include "manifest/folder_names.h"

#include "framework/exceptions.h"
#include "manifest/folder_scan.h"

#include <algorithm>
#include <new>

void AppendCaseFolded(std::wstring_view name, std::wstring& folded)
{
    const size_t at = folded.size();
    folded.append(name);
    wchar_t* units = folded.data() + at;
    // Most names are ASCII, where upper case is a-z to A-Z alone: no call
    // into the system for them.
    bool ascii = true;
    for (size_t unit = 0; unit < name.size() && ascii; ++unit) {
        if (units[unit] >= 0x80)
            ascii = false;
        else if (units[unit] >= L'a' && units[unit] <= L'z')
            units[unit] = static_cast<wchar_t>(units[unit] - L'a' + L'A');
    }
    if (ascii)
        return;
    const int length = static_cast<int>(name.size());
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), length, units, length, nullptr, nullptr, 0) !=
        length)
        std::copy(name.begin(), name.end(), units);
}

std::wstring CaseFolded(const wchar_t* name)
{
    std::wstring folded;
    AppendCaseFolded(name, folded);
    return folded;
}

FolderNames::FolderNames(const CString& folder)
{
    try {
        m_known = ForEachFolderEntry(
            folder, [&](const WIN32_FIND_DATAW& entry) { m_sizes.emplace(CaseFolded(entry.cFileName), ListedSize(entry)); });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

uint64_t FolderNames::SizeOf(const wchar_t* name) const
{
    const auto found = m_sizes.find(CaseFolded(name));
    return found == m_sizes.end() ? 0 : found->second;
}
