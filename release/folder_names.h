// The names that one folder lists, compared as the file system compares
// them: without regard to case. A name may lead into subfolders.
#pragma once

#include "formats/case_fold.h"
#include "framework/cstring.h"
#include "framework/exceptions.h"
#include "framework/long_path.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

class FolderNames {
public:
    // Lists `folder` once: every entry but "." and "..", files and subfolders.
    // Subfolders are listed by their exact names (FilePath::Child).
    explicit FolderNames(const CString& folder);
    FolderNames(FolderNames&&) = default;
    ~FolderNames();

    // False when the folder could not be listed to the end; nothing is known
    // then, and ListingError() is the system's error.
    bool Known() const { return m_root.known; }
    LONG ListingError() const { return m_root.error; }

    enum class Presence {
        Listed,
        NotListed,
        Unknown, // a folder on the way could not be listed
    };
    // Whether the folder lists `name`. A name with subfolders, separated by
    // "\" or "/", is listed when each subfolder is listed as one by the
    // folder before it and the last lists the rest; each subfolder is listed
    // once, when first asked. When a folder on the way cannot be listed (but
    // is there), nothing is known of the name: Unknown, with that folder's
    // path and the system's error in `unlisted` when it is given.
    Presence Look(const wchar_t* name, CFileException* unlisted = nullptr) const;
    bool Lists(const wchar_t* name) const { return Look(name) == Presence::Listed; }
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
        LONG error = 0; // why it could not be listed
    };

    static void List(const FilePath& folder, Listing& listing);
    // What the folder holding `name` lists of its last component: null when
    // a folder on the way does not list the next part, or could not be
    // listed: then `unlisted` is set to that folder's path and listing.
    const Listed* Find(std::wstring_view name, CString& unlistedPath, const Listing*& unlisted) const;

    CString m_folder;
    FilePath m_path; // m_folder, its form for the system worked out
    Listing m_root;
    // The subfolders asked for so far, by their case-folded paths.
    mutable std::unordered_map<std::wstring, std::unique_ptr<Listing>> m_subfolders;
};
