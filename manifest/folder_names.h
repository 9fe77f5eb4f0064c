// The names that one folder lists, compared as the file system compares
// them: without regard to case.
#pragma once

#include "framework/cstring.h"

#include <string>
#include <unordered_set>

// A name as the file system compares it.
std::wstring CaseFolded(const wchar_t* name);

class FolderNames {
public:
    // Lists `folder` once: every entry but "." and "..", files and subfolders.
    explicit FolderNames(const CString& folder);

    // False when the folder could not be listed; nothing is known then.
    bool Known() const { return m_known; }
    bool Lists(const wchar_t* name) const { return m_names.count(CaseFolded(name)) != 0; }

private:
    std::unordered_set<std::wstring> m_names;
    bool m_known = false;
};
