#include "manifest/folder_names.h"

#include "framework/exceptions.h"
#include "manifest/folder_scan.h"

#include <new>

std::wstring CaseFolded(const wchar_t* name)
{
    const std::wstring original(name);
    std::wstring folded(original.size(), L'\0');
    const int length = static_cast<int>(original.size());
    if (length == 0 || ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, original.data(), length, folded.data(),
                                       length, nullptr, nullptr, 0) != length)
        return original;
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
