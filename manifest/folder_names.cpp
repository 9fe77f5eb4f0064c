#include "manifest/folder_names.h"

#include "framework/exceptions.h"
#include "manifest/folder_scan.h"

#include <algorithm>
#include <new>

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
