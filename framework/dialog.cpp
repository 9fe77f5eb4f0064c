#include "framework/dialog.h"

#include "framework/afx_ids.h"
#include "framework/app.h"
#include "framework/message_box.h"

#include <new>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR CDialog::DoModal()
{
    // A dialog belongs to the main window unless it is the main window.
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    CWinApp* app = AfxGetApp();
    if (owner == nullptr && app && app->m_pMainWnd && app->m_pMainWnd != this)
        owner = app->m_pMainWnd->m_hWnd;
    const INT_PTR result = ::DialogBoxParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nIDHelp), owner,
                                             &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    return result;
}

bool CDialog::CreateChild(HWND parent, int id)
{
    const HWND child = ::CreateDialogParamW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nIDHelp), parent,
                                            &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    if (child == nullptr)
        return false;
    ::SetWindowLongPtrW(child, GWLP_ID, id);
    return true;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    try {
        DoDataExchange(&exchange);
    } catch (CMemoryException* error) {
        AfxMessageBox(AFX_IDP_FAILED_MEMORY_ALLOC, MB_ICONEXCLAMATION);
        error->Delete();
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK()
{
    if (UpdateData(TRUE))
        EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void CDialog::OnSysCommand(UINT, LPARAM)
{
    m_bDefaultHandling = true;
}

void CDialog::OnPaint()
{
    m_bDefaultHandling = true;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->m_hWnd = hWnd;
        ::SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hWnd, DWLP_USER));
    }
    if (dialog == nullptr)
        return FALSE;
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(hWnd, DWLP_USER, 0);
        dialog->m_hWnd = nullptr;
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == dialog) {
            app->m_pMainWnd = nullptr;
            ::PostQuitMessage(0);
        }
        return FALSE;
    }
    return dialog->HandleMessage(message, wParam, lParam);
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Framework exceptions never cross the system's code: whatever leaves a
    // handler is reported here, and the window goes on.
    try {
        return Dispatch(message, wParam, lParam);
    } catch (CException* error) {
        const LRESULT result = AfxGetApp()->ProcessWndProcException(error, message);
        error->Delete();
        return result;
    } catch (const std::bad_alloc&) {
        return AfxGetApp()->ProcessWndProcException(CMemoryException::Instance(), message);
    }
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitDialog();
    case WM_COMMAND: {
        const UINT code = HIWORD(wParam);
        const UINT id = LOWORD(wParam);
        if (DispatchCommand(code, id))
            return TRUE;
        // Commands no window handles go on to the application.
        CWinApp* app = AfxGetApp();
        return app && app->DispatchCommand(code, id);
    }
    case WM_HELP: {
        CWinApp* app = AfxGetApp();
        if (app) {
            app->m_dwHelpContext = 0x20000 + m_nIDHelp;
            app->DispatchCommand(0, ID_HELP);
        }
        return TRUE;
    }
    default:
        break;
    }

    const AFX_MSGMAP_ENTRY* entry = FindEntry(message, 0, 0);
    if (entry == nullptr)
        return FALSE;
    m_bDefaultHandling = false;
    switch (entry->nSig) {
    case AfxSig::SysCommand:
        (this->*entry->pfnSysCommand)(static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig::QueryDragIcon:
        return reinterpret_cast<INT_PTR>((this->*entry->pfnQueryDragIcon)());
    case AfxSig::Message: {
        const LRESULT result = (this->*entry->pfnMessage)(wParam, lParam);
        if (m_bDefaultHandling)
            return FALSE;
        // A dialog procedure returns these messages' results itself; the
        // others' go through DWLP_MSGRESULT.
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
            return static_cast<INT_PTR>(result);
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
        return TRUE;
    }
    default:
        (this->*entry->pfn)();
        break;
    }
    return m_bDefaultHandling ? FALSE : TRUE;
}

BOOL CDialog::InitDialog()
{
    RECT before{};
    ::GetWindowRect(m_hWnd, &before);
    const BOOL setDefaultFocus = OnInitDialog();
    RECT after{};
    ::GetWindowRect(m_hWnd, &after);
    // A dialog that did not place itself is centred: over its owner, or in
    // the work area when it has none.
    // A child stays where its template puts it.
    const bool placesItself = (::GetWindowLongW(m_hWnd, GWL_STYLE) & (DS_CENTER | WS_CHILD)) != 0;
    if (!placesItself && before.left == after.left && before.top == after.top)
        CenterWindow(::GetWindow(m_hWnd, GW_OWNER));
    return setDefaultFocus; // TRUE: the dialog manager focuses the first tab stop
}
