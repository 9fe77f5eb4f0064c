#include "release/folder_names.h"

#include "framework/exceptions.h"
#include "manifest/folder_scan.h"

#include <algorithm>
#include <new>

FolderNames::FolderNames(const CString& folder) : m_folder(folder), m_path(FilePath(folder).Resolved())
{
    List(m_path, m_root);
}

FolderNames::~FolderNames() = default;

void FolderNames::List(const FilePath& folder, Listing& listing)
{
    try {
        listing.known = ForEachFolderEntry(folder, [&](const WIN32_FIND_DATAW& entry) {
            listing.names.emplace(CaseFolded(entry.cFileName),
                                  Listed{ListedSize(entry), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    if (listing.known)
        return;
    listing.error = static_cast<LONG>(::GetLastError());
    listing.names.clear(); // a listing cut short vouches for no name
}

const FolderNames::Listed* FolderNames::Find(std::wstring_view name, CString& unlistedPath,
                                             const Listing*& unlisted) const
{
    unlisted = nullptr;
    try {
        const Listing* listing = &m_root;
        std::wstring path;
        size_t start = 0;
        for (;;) {
            const size_t end = name.find_first_of(L"\\/", start);
            if (!listing->known) {
                unlisted = listing;
                unlistedPath = path.empty() ? m_folder : m_folder + L"\\" + CString(std::wstring(name.substr(0, start - 1)).c_str());
                return nullptr;
            }
            std::wstring folded;
            AppendCaseFolded(name.substr(start, end == std::wstring_view::npos ? name.size() - start : end - start), folded);
            const auto found = listing->names.find(folded);
            if (found == listing->names.end())
                return nullptr;
            if (end == std::wstring_view::npos)
                return &found->second;
            if (!found->second.folder)
                return nullptr;
            path += path.empty() ? L"" : L"\\";
            path += folded;
            std::unique_ptr<Listing>& subfolder = m_subfolders[path];
            if (!subfolder) {
                subfolder = std::make_unique<Listing>();
                List(m_path.Child(std::wstring(name.substr(0, end)).c_str()), *subfolder);
            }
            listing = subfolder.get();
            start = end + 1;
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

FolderNames::Presence FolderNames::Look(const wchar_t* name, CFileException* unlisted) const
{
    CString unlistedPath;
    const Listing* unlistedListing = nullptr;
    if (Find(name, unlistedPath, unlistedListing))
        return Presence::Listed;
    if (!unlistedListing)
        return Presence::NotListed;
    if (unlisted)
        unlisted->Set(CFileException::OsErrorToException(unlistedListing->error), unlistedListing->error, unlistedPath);
    return Presence::Unknown;
}

uint64_t FolderNames::SizeOf(const wchar_t* name) const
{
    CString unlistedPath;
    const Listing* unlisted = nullptr;
    const Listed* listed = Find(name, unlistedPath, unlisted);
    return listed ? listed->size : 0;
}
