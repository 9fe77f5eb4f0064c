#include "release/folder_names.h"

#include "framework/exceptions.h"
#include "manifest/folder_scan.h"

#include <algorithm>
#include <new>

FolderNames::FolderNames(const CString& folder) : m_folder(folder)
{
    List(folder, m_root);
}

FolderNames::~FolderNames() = default;

void FolderNames::List(const CString& folder, Listing& listing)
{
    try {
        listing.known = ForEachFolderEntry(folder, PathReach::AnyLength, [&](const WIN32_FIND_DATAW& entry) {
            listing.names.emplace(CaseFolded(entry.cFileName),
                                  Listed{ListedSize(entry), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        });
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

const FolderNames::Listed* FolderNames::Find(std::wstring_view name, bool& unknown) const
{
    unknown = false;
    try {
        if (name.find_first_of(L"\\/") == std::wstring_view::npos) {
            std::wstring folded;
            AppendCaseFolded(name, folded);
            const auto found = m_root.names.find(folded);
            return found == m_root.names.end() ? nullptr : &found->second;
        }
        const Listing* listing = &m_root;
        std::wstring path;
        size_t start = 0;
        for (;;) {
            const size_t end = name.find_first_of(L"\\/", start);
            std::wstring folded;
            AppendCaseFolded(name.substr(start, end == std::wstring_view::npos ? name.size() - start : end - start), folded);
            if (!listing->known) {
                unknown = true;
                return nullptr;
            }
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
                List(m_folder + L"\\" + CString(std::wstring(name.substr(0, end)).c_str()), *subfolder);
            }
            listing = subfolder.get();
            start = end + 1;
        }
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

bool FolderNames::Lists(const wchar_t* name) const
{
    bool unknown = false;
    return Find(name, unknown) != nullptr || unknown;
}

uint64_t FolderNames::SizeOf(const wchar_t* name) const
{
    bool unknown = false;
    const Listed* listed = Find(name, unknown);
    return listed ? listed->size : 0;
}
