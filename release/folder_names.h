// The names that one folder lists, compared as the file system compares
// them: without regard to case. A name may lead into subfolders.
#pragma once

#include "formats/case_fold.h"
#include "framework/cstring.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class FolderNames {
public:
    // Lists `folder` once: every entry but "." and "..", files and subfolders.
    explicit FolderNames(const CString& folder);
    FolderNames(FolderNames&&) = default;
    ~FolderNames();

    // False when the folder could not be listed; nothing is known then.
    bool Known() const { return m_root.known; }
    // Whether the folder lists `name`. A name with subfolders, separated by
    // "\" or "/", is listed when each subfolder is listed as one by the
    // folder before it and the last lists the rest; each subfolder is listed
    // once, when first asked. A subfolder that cannot be listed (but is
    // there) knows nothing: its names count as listed.
    bool Lists(const wchar_t* name) const;
    // The listed length of `name`; 0 when the folder does not list it.
    uint64_t SizeOf(const wchar_t* name) const;

private:
    struct Listed {
        uint64_t size = 0;
        bool folder = false;
    };
    struct Listing {
        std::unordered_map<std::wstring, Listed> names;
        bool known = false;
    };

    static void List(const CString& folder, Listing& listing);
    // What the folder holding `name` lists of its last component: null when
    // a folder on the way is not listed; `unknown` set when one could not
    // be listed.
    const Listed* Find(std::wstring_view name, bool& unknown) const;

    CString m_folder;
    Listing m_root;
    // The subfolders asked for so far, by their case-folded paths.
    mutable std::unordered_map<std::wstring, std::unique_ptr<Listing>> m_subfolders;
};
