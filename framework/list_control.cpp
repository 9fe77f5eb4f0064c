#include "framework/list_control.h"

int CListControl::AddColumn(const wchar_t* title, int width, int format)
{
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(title);
    const int at = ColumnCount();
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, at, reinterpret_cast<LPARAM>(&column)));
}

void CListControl::SetColumn(int at, int width, int format)
{
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH | LVCF_FMT;
    column.fmt = format;
    column.cx = width;
    SendMessage(LVM_SETCOLUMNW, at, reinterpret_cast<LPARAM>(&column));
}

int CListControl::ColumnCount() const
{
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return header ? static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

int CListControl::AddItem(const wchar_t* text, int image, LPARAM data)
{
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
    item.iItem = GetItemCount();
    item.pszText = const_cast<wchar_t*>(text);
    item.iImage = image;
    item.lParam = data;
    return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

void CListControl::SetItemText(int item, int column, const wchar_t* text)
{
    LVITEMW change{};
    change.iSubItem = column;
    change.pszText = const_cast<wchar_t*>(text);
    SendMessage(LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&change));
}

CString CListControl::GetItemText(int item, int column) const
{
    // The control copies at most the buffer's size: grow until it fits.
    std::vector<wchar_t> buffer(256);
    for (;;) {
        LVITEMW get{};
        get.iSubItem = column;
        get.pszText = buffer.data();
        get.cchTextMax = static_cast<int>(buffer.size());
        const size_t length = static_cast<size_t>(SendMessage(LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&get)));
        if (length + 1 < buffer.size())
            return CString(buffer.data(), length);
        buffer.resize(buffer.size() * 4);
    }
}

LPARAM CListControl::GetItemData(int item) const
{
    LVITEMW get{};
    get.mask = LVIF_PARAM;
    get.iItem = item;
    SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get));
    return get.lParam;
}

std::vector<int> CListControl::SelectedItems() const
{
    std::vector<int> items;
    for (int at = static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); at >= 0;
         at = static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED)))
        items.push_back(at);
    return items;
}

void CListControl::SelectAll()
{
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
}

void CListControl::SetSortArrow(int column, bool ascending)
{
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    const int count = ColumnCount();
    for (int at = 0; at < count; ++at) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        ::SendMessageW(header, HDM_GETITEMW, at, reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (at == column)
            item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
        ::SendMessageW(header, HDM_SETITEMW, at, reinterpret_cast<LPARAM>(&item));
    }
}

void CListControl::SetRedraw(bool redraw)
{
    SendMessage(WM_SETREDRAW, redraw ? TRUE : FALSE);
    if (redraw)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}
