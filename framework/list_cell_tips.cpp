#include "framework/list_cell_tips.h"

#include "framework/list_control.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kSubclassId = 0x51F7;
// The room a list view leaves around a cell's text.
constexpr int kTextMargin = 12;

} // namespace

CListCellTips::~CListCellTips()
{
    Detach();
}

void CListCellTips::Attach(HWND list)
{
    Detach();
    m_list = list;
    m_tip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    if (m_tip == nullptr)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_TRANSPARENT;
    tool.hwnd = list;
    tool.uId = 1;
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(m_tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A long text (a path and the reason it could not be read) wraps.
    const int screen = ::GetSystemMetrics(SM_CXSCREEN);
    ::SendMessageW(m_tip, TTM_SETMAXTIPWIDTH, 0, screen > 0 ? screen * 2 / 3 : 600);
    ::SetWindowSubclass(list, &CListCellTips::ListProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

void CListCellTips::Detach()
{
    if (m_list && ::IsWindow(m_list))
        ::RemoveWindowSubclass(m_list, &CListCellTips::ListProc, kSubclassId);
    if (m_tip && ::IsWindow(m_tip))
        ::DestroyWindow(m_tip);
    m_list = nullptr;
    m_tip = nullptr;
    m_item = m_column = -1;
}

void CListCellTips::Hide()
{
    m_item = m_column = -1;
    if (m_tip == nullptr)
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_list;
    tool.uId = 1;
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
}

bool CListCellTips::CutText(int item, int column, RECT& cell, std::wstring& text) const
{
    // For the first column the label's place, after the icon; for the
    // others the cell.
    cell = RECT{LVIR_LABEL, column, 0, 0};
    if (!::SendMessageW(m_list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell)))
        return false;
    const CListControl list(m_list);
    text = list.GetItemText(item, column).Str();
    return !text.empty() && list.GetStringWidth(text.c_str()) + kTextMargin > cell.right - cell.left;
}

void CListCellTips::OnMouseMove(POINT at)
{
    LVHITTESTINFO hit{};
    hit.pt = at;
    ::SendMessageW(m_list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    const bool onCell = hit.iItem >= 0 && (hit.flags & LVHT_ONITEM) != 0;
    const int item = onCell ? hit.iItem : -1;
    const int column = onCell ? hit.iSubItem : -1;
    if (item == m_item && column == m_column)
        return;
    Hide();
    m_item = item;
    m_column = column;
    RECT cell{};
    std::wstring text;
    if (!onCell || m_tip == nullptr || !CutText(item, column, cell, text))
        return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = m_list;
    tool.uId = 1;
    tool.lpszText = text.data();
    ::SendMessageW(m_tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    // The tip's text over the cell's.
    ::MapWindowPoints(m_list, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    ::SendMessageW(m_tip, TTM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&cell));
    ::SendMessageW(m_tip, TTM_TRACKPOSITION, 0, MAKELPARAM(cell.left + kTextMargin / 2, cell.top));
    ::SendMessageW(m_tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
    TRACKMOUSEEVENT leave{sizeof leave, TME_LEAVE, m_list, 0};
    ::TrackMouseEvent(&leave);
}

LRESULT CALLBACK CListCellTips::ListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto* tips = reinterpret_cast<CListCellTips*>(self);
    switch (message) {
    case WM_MOUSEMOVE:
        tips->OnMouseMove({static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        break;
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
        tips->Hide();
        break;
    case WM_NCDESTROY:
        tips->Hide();
        ::RemoveWindowSubclass(list, &CListCellTips::ListProc, kSubclassId);
        tips->m_list = nullptr;
        break;
    default:
        break;
    }
    return ::DefSubclassProc(list, message, wParam, lParam);
}
