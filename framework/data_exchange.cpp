#include "framework/data_exchange.h"

#include "framework/wnd.h"

void DDX_Text(CDataExchange* pDX, int id, CString& value)
{
    CWnd control = pDX->m_pDlgWnd->GetDlgItem(id);
    if (pDX->m_bSaveAndValidate)
        control.GetWindowText(value);
    else
        control.SetWindowText(value);
}

void DDX_Radio(CDataExchange* pDX, int id, int& value)
{
    HWND control = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from the first button through its siblings in Z-order,
    // up to the next window that starts a group.
    int index = 0;
    for (HWND walk = control; walk != nullptr; walk = ::GetWindow(walk, GW_HWNDNEXT)) {
        if (walk != control && (::GetWindowLongW(walk, GWL_STYLE) & WS_GROUP))
            break;
        if (!(::SendMessageW(walk, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessageW(walk, BM_GETCHECK, 0, 0) != 0)
                value = index;
        } else {
            ::SendMessageW(walk, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}
