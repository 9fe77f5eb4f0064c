#include "app/quillfen_app.h"

#include "framework/afx_ids.h"
#include "ui/main_dialog.h"

#include <commctrl.h>

BEGIN_MESSAGE_MAP(CQuillfenApp, CWinAppEx)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CQuillfenApp::CQuillfenApp() : CWinAppEx(TRUE)
{
}

// The one application object.
CQuillfenApp theApp;

BOOL CQuillfenApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    CQuillfenDlg dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();

    // The dialog has ended the program's work: no message loop follows.
    return FALSE;
}
