#include "framework/common_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>

#include <memory>
#include <vector>

namespace {

// Room for a path of any length the system allows.
constexpr DWORD kPathRoom = 32768;

struct ItemListFree {
    void operator()(ITEMIDLIST* item) const { ::CoTaskMemFree(item); }
};

OPENFILENAMEW FileDialogRecord(HWND owner, const wchar_t* filter, std::vector<wchar_t>& buffer)
{
    OPENFILENAMEW record{};
    record.lStructSize = sizeof record;
    record.hwndOwner = owner;
    record.lpstrFilter = filter;
    record.lpstrFile = buffer.data();
    record.nMaxFile = static_cast<DWORD>(buffer.size());
    return record;
}

} // namespace

bool AfxChooseFileToOpen(HWND owner, const wchar_t* filter, CString& path)
{
    std::vector<wchar_t> buffer(kPathRoom, L'\0');
    OPENFILENAMEW record = FileDialogRecord(owner, filter, buffer);
    record.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    if (!::GetOpenFileNameW(&record))
        return false;
    path = CString(buffer.data());
    return true;
}

bool AfxChooseFileToSave(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension, CString& path,
                         int& filterIndex)
{
    std::vector<wchar_t> buffer(kPathRoom, L'\0');
    path.Str().copy(buffer.data(), std::min<size_t>(path.Str().size(), buffer.size() - 1));
    OPENFILENAMEW record = FileDialogRecord(owner, filter, buffer);
    record.nFilterIndex = static_cast<DWORD>(filterIndex);
    record.lpstrDefExt = defaultExtension;
    record.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER | OFN_NOREADONLYRETURN;
    if (!::GetSaveFileNameW(&record))
        return false;
    path = CString(buffer.data());
    filterIndex = static_cast<int>(record.nFilterIndex);
    return true;
}

bool AfxChooseFolder(HWND owner, const wchar_t* title, CString& folder)
{
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.pszDisplayName = name;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    const std::unique_ptr<ITEMIDLIST, ItemListFree> item(::SHBrowseForFolderW(&browse));
    if (!item)
        return false;
    std::vector<wchar_t> path(kPathRoom, L'\0');
    if (!::SHGetPathFromIDListEx(item.get(), path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT) &&
        !::SHGetPathFromIDListW(item.get(), path.data()))
        return false;
    folder = CString(path.data());
    return true;
}
