// The names that one folder lists, compared as the file system compares
// them: without regard to case.
#pragma once

#include "formats/case_fold.h"
#include "framework/cstring.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class FolderNames {
public:
    // Lists `folder` once: every entry but "." and "..", files and subfolders.
    explicit FolderNames(const CString& folder);

    // False when the folder could not be listed; nothing is known then.
    bool Known() const { return m_known; }
    bool Lists(const wchar_t* name) const { return m_sizes.count(CaseFolded(name)) != 0; }
    // The listed length of `name`; 0 when the folder does not list it.
    uint64_t SizeOf(const wchar_t* name) const;

private:
    std::unordered_map<std::wstring, uint64_t> m_sizes;
    bool m_known = false;
};
