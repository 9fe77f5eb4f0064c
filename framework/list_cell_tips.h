// CListCellTips: the whole text of a list view's cell that its column cuts
// short, in a tip laid over the cell while the mouse is on it. The list view
// is subclassed to see the mouse; the tip goes when the mouse leaves the
// cell, a button is pressed or the list scrolls.
#pragma once

#include <windows.h>

#include <string>

class CListCellTips {
public:
    CListCellTips() = default;
    ~CListCellTips();
    CListCellTips(const CListCellTips&) = delete;
    CListCellTips& operator=(const CListCellTips&) = delete;

    void Attach(HWND list);
    void Hide();

private:
    static LRESULT CALLBACK ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR self);
    void Detach();
    void OnMouseMove(POINT at);
    // The cell's text when its column cuts it short, else nothing.
    bool CutText(int item, int column, RECT& cell, std::wstring& text) const;

    HWND m_list = nullptr;
    HWND m_tip = nullptr;
    int m_item = -1;
    int m_column = -1;
};
