#include "viewer/viewer_app.h"

#include "framework/long_path.h"
#include "framework/message_box.h"
#include "framework/message_text.h"
#include "res/resource.h"
#include "viewer/explorer_verb.h"
#include "viewer/verify_window.h"
#include "viewer/viewer_options.h"

#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <vector>

CViewerApp theApp;

namespace {

// The process's arguments, split as the C runtime splits them.
class Arguments {
public:
    Arguments() : m_argv(::CommandLineToArgvW(::GetCommandLineW(), &m_argc)) {}
    ~Arguments() { ::LocalFree(m_argv); }
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    int Count() const { return m_argv ? m_argc : 0; }
    const wchar_t* const* Values() const { return m_argv; }

private:
    int m_argc = 0;
    wchar_t** m_argv;
};

// COM for the shell's folder browser, on this thread while the window runs.
class ComScope {
public:
    ComScope() : m_started(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope()
    {
        if (m_started)
            ::CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_started;
};

CString ProgramPath()
{
    std::vector<wchar_t> path(32768, L'\0');
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return CString(path.data(), length);
}

} // namespace

BOOL CViewerApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    const Arguments arguments;
    const ViewerOptions options = ParseViewerOptions(arguments.Count(), arguments.Values());
    if (!options.error.IsEmpty()) {
        AfxMessageBox(FormatText(IDS_VIEWER_USAGE, {options.error}), MB_OK | MB_ICONSTOP);
        m_nExitCode = 64;
        return FALSE;
    }
    CString failure;
    switch (options.action) {
    case ViewerOptions::Action::Register:
        if (RegisterExplorerVerb(ProgramPath(), failure)) {
            AfxMessageBox(FormatText(IDS_VIEWER_REGISTERED, {ExplorerVerbCommand(ProgramPath())}), MB_OK | MB_ICONINFORMATION);
        } else {
            AfxMessageBox(failure, MB_OK | MB_ICONSTOP);
            m_nExitCode = 1;
        }
        return FALSE;
    case ViewerOptions::Action::Unregister:
        if (UnregisterExplorerVerb(failure)) {
            AfxMessageBox(FormatText(IDS_VIEWER_UNREGISTERED), MB_OK | MB_ICONINFORMATION);
        } else {
            AfxMessageBox(failure, MB_OK | MB_ICONSTOP);
            m_nExitCode = 1;
        }
        return FALSE;
    case ViewerOptions::Action::Show:
        break;
    }
    if (options.digest || options.oneFile) {
        const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(options.path));
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            AfxMessageBox(FormatText(IDS_DIGEST_GIVEN_FOLDER, {options.path}), MB_OK | MB_ICONSTOP);
            m_nExitCode = 2; // as filecrc verify FOLDER --digest
            return FALSE;
        }
    }
    const ComScope com;
    CVerifyWindow window(options.path, options.fileType, options.digest, options.oneFile);
    m_pMainWnd = &window;
    window.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
