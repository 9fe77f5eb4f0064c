// CListControl: a list-view common control in report view, seen through the
// framework: columns, rows with an image and a number of their own, the
// selection, sorting and the header's sort arrow. It does not own the
// control, which belongs to its dialog.
#pragma once

#include "framework/wnd.h"

#include <commctrl.h>

#include <vector>

class CListControl : public CWnd {
public:
    CListControl() = default;
    explicit CListControl(HWND hWnd) : CWnd(hWnd) {}

    void SetExtendedStyle(DWORD style) { SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, style, style); }
    // The image list stays the caller's (the control is made with
    // LVS_SHAREIMAGELISTS).
    void SetSmallImages(HIMAGELIST images) { SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)); }
    // Adds a column at the right; its index.
    int AddColumn(const wchar_t* title, int width, int format = LVCFMT_LEFT);
    int ColumnCount() const;
    // Sets a column's width and alignment.
    void SetColumn(int column, int width, int format);
    int GetColumnWidth(int column) const { return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, column)); }
    void SetColumnWidth(int column, int width) { SendMessage(LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)); }
    // How wide `text` is in the list's font, in pixels.
    int GetStringWidth(const wchar_t* text) const
    {
        return static_cast<int>(SendMessage(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text)));
    }

    // Adds a row at the end: its first column's text, its image and its number.
    int AddItem(const wchar_t* text, int image, LPARAM data);
    void SetItemText(int item, int column, const wchar_t* text);
    CString GetItemText(int item, int column) const;
    LPARAM GetItemData(int item) const;
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
    void DeleteAllItems() { SendMessage(LVM_DELETEALLITEMS); }
    // The rows selected, top to bottom.
    std::vector<int> SelectedItems() const;
    void SelectAll();

    // Orders the rows by `compare` over their numbers.
    void SortItems(PFNLVCOMPARE compare, LPARAM context) { SendMessage(LVM_SORTITEMS, context, reinterpret_cast<LPARAM>(compare)); }
    // Shows the sort arrow on `column` (none on the others); -1: on none.
    void SetSortArrow(int column, bool ascending);

    // Stops drawing while many rows change, and draws again.
    void SetRedraw(bool redraw);
};

// CImageList: an image list of small icons, destroyed with the object.
class CImageList {
public:
    CImageList(int width, int height) : m_list(::ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 8, 8)) {}
    ~CImageList()
    {
        if (m_list)
            ::ImageList_Destroy(m_list);
    }
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST Handle() const { return m_list; }
    // Adds a copy of `icon`; its index, -1 when it could not be added.
    int Add(HICON icon) { return m_list ? ::ImageList_AddIcon(m_list, icon) : -1; }

private:
    HIMAGELIST m_list;
};

// CProgressControl: a progress bar.
class CProgressControl : public CWnd {
public:
    CProgressControl() = default;
    explicit CProgressControl(HWND hWnd) : CWnd(hWnd) {}

    void SetRange(int low, int high) { SendMessage(PBM_SETRANGE32, low, high); }
    void SetPos(int position) { SendMessage(PBM_SETPOS, position); }
};
