// CWinApp: the one application object. The framework's entry point creates
// nothing: the program defines a global object of a class derived from
// CWinApp (or CWinAppEx), and the entry runs its InitInstance.
#pragma once

#include "framework/exceptions.h"
#include "framework/wnd.h"

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Called once after the framework's own start-up. Returning FALSE ends
    // the program without running a message loop.
    virtual BOOL InitInstance() { return TRUE; }
    virtual int Run();
    virtual int ExitInstance() { return m_nExitCode; }

    // Shows a message box owned by the main window, captioned with the
    // application title; adds the exclamation icon to a type without one.
    virtual int DoMessageBox(const wchar_t* text, UINT type);
    // Reports an exception that left a message handler; the result for
    // the message (TRUE for commands: they count as handled).
    virtual LRESULT ProcessWndProcException(CException* error, UINT message);

    // Names the settings key. Only the name is kept: nothing is written.
    void SetRegistryKey(const wchar_t* company);

    // The F1 command: asks the help engine for the context of the dialog
    // that asked for help.
    void OnHelp();

    const wchar_t* m_pszAppName = nullptr;
    const wchar_t* m_pszHelpFilePath = nullptr;
    const wchar_t* m_pszRegistryKey = nullptr;
    const wchar_t* m_pszProfileName = nullptr;
    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwHelpContext = 0;
    int m_nExitCode = 0;

    // The framework's start-up: error mode, titles and help-file path.
    void InitFromModule();

    DECLARE_MESSAGE_MAP()

private:
    CString m_strAppName;
    CString m_strHelpFilePath;
    CString m_strRegistryKey;
};

class CWinAppEx : public CWinApp {
public:
    // `resourceSmartUpdate` only matters when saved workspace state is
    // restored, which this framework never does.
    explicit CWinAppEx(BOOL resourceSmartUpdate = FALSE) : m_bResourceSmartUpdate(resourceSmartUpdate) {}

protected:
    BOOL m_bResourceSmartUpdate;
};

CWinApp* AfxGetApp();
// Registers the process with the common controls and, for dialogs, with
// ActiveX hosting; nothing in this framework hosts ActiveX controls.
void AfxEnableControlContainer();
// The framework's entry: runs the application object.
int AfxWinMain();
