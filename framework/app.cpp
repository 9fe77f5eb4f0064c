#include "framework/app.h"

#include "framework/afx_ids.h"
#include "framework/exception_report.h"

namespace {

CWinApp* g_app = nullptr;

// The running executable's path.
CString ModulePath()
{
    wchar_t path[32768] = {};
    const DWORD length = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return CString(path, length);
}

} // namespace

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp()
{
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

void AfxEnableControlContainer()
{
}

void CWinApp::InitFromModule()
{
    ::SetErrorMode(::SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

    const CString path = ModulePath();
    const std::wstring& full = path.Str();
    const size_t separator = full.find_last_of(L"\\/");
    const size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
    const size_t dot = full.rfind(L'.');
    const size_t stemEnd = (dot == std::wstring::npos || dot < nameStart) ? full.size() : dot;

    // The title comes from the string table when it has one, otherwise from
    // the executable's file name.
    if (!m_strAppName.LoadString(AFX_IDS_APP_TITLE))
        m_strAppName = CString(full.c_str() + nameStart, stemEnd - nameStart);
    m_pszAppName = m_strAppName;

    m_strHelpFilePath = CString(full.c_str(), stemEnd) + L".HLP";
    m_pszHelpFilePath = m_strHelpFilePath;
}

int CWinApp::Run()
{
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return ExitInstance();
}

int CWinApp::DoMessageBox(const wchar_t* text, UINT type)
{
    if ((type & MB_ICONMASK) == 0)
        type |= MB_ICONEXCLAMATION;
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    return ::MessageBoxW(owner, text, m_pszAppName, type);
}

LRESULT CWinApp::ProcessWndProcException(CException* error, UINT message)
{
    DoMessageBox(ExceptionReportText(error), ExceptionReportType(error));
    return message == WM_COMMAND ? TRUE : 0;
}

void CWinApp::SetRegistryKey(const wchar_t* company)
{
    m_strRegistryKey = CString(company);
    m_pszRegistryKey = m_strRegistryKey;
    m_pszProfileName = m_pszAppName;
}

void CWinApp::OnHelp()
{
    HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    if (!::WinHelpW(owner, m_pszHelpFilePath, HELP_CONTEXT, m_dwHelpContext)) {
        CString text;
        text.LoadString(AFX_IDP_FAILED_TO_LAUNCH_HELP);
        DoMessageBox(text, MB_OK);
    }
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    app->InitFromModule();
    const int exitCode = app->InitInstance() ? app->Run() : app->ExitInstance();
    return exitCode;
}
