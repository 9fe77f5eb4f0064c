#include "ui/main_dialog.h"

#include "framework/message_box.h"
#include "framework/paint_dc.h"
#include "manifest/generate.h"
#include "res/resource.h"
#include "ui/about_dialog.h"

#include <shlobj.h>

#include <memory>

namespace {

// Shown until the user names a folder; it is no file-system path.
const wchar_t kInitialFolder[] = L"https://svn.example.com/repos/release/trunk";

// The shell's item lists are released with the COM allocator.
struct ItemListFree {
    void operator()(ITEMIDLIST* item) const { ::CoTaskMemFree(item); }
};

} // namespace

CQuillfenDlg::CQuillfenDlg()
    : CDialog(IDD_MAIN),
      m_hIcon(::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP))),
      m_strFolder(kInitialFolder),
      m_nFileType(0)
{
}

BEGIN_MESSAGE_MAP(CQuillfenDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDOK, OnGenerate)
    ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
END_MESSAGE_MAP()

void CQuillfenDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_FOLDER, m_strFolder);
    DDX_Radio(pDX, IDC_TYPE_ZIP, m_nFileType);
}

BOOL CQuillfenDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    AddAboutMenuEntry();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return TRUE;
}

void CQuillfenDlg::AddAboutMenuEntry()
{
    HMENU systemMenu = GetSystemMenu(FALSE);
    if (systemMenu == nullptr)
        return;
    CString text;
    text.LoadString(IDS_ABOUT_MENU);
    if (text.IsEmpty())
        return;
    ::AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(systemMenu, MF_STRING, ID_SYS_ABOUT, text);
}

void CQuillfenDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    if ((id & 0xFFF0) == ID_SYS_ABOUT) {
        CAboutDlg about;
        about.DoModal();
        return;
    }
    CDialog::OnSysCommand(id, lParam);
}

void CQuillfenDlg::OnPaint()
{
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    RECT client{};
    GetClientRect(&client);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CQuillfenDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CQuillfenDlg::OnGenerate()
{
    UpdateData(TRUE);
    CString version;
    GetDlgItem(IDC_VERSION).GetWindowText(version);
    ReportOutcome(GenerateCrcFile(m_strFolder, version, m_nFileType));
}

void CQuillfenDlg::ReportOutcome(GenerateOutcome outcome)
{
    switch (outcome) {
    case GenerateOutcome::VersionMissing:
        AfxMessageBox(L"请输入软件版本号", MB_OK);
        GetDlgItem(IDC_VERSION).SetFocus();
        AfxMessageBox(L"生成失败！", MB_OK);
        break;
    case GenerateOutcome::FolderMissing:
        AfxMessageBox(L"请选择要保存的文件目录！", MB_OK);
        AfxMessageBox(L"生成失败！", MB_OK);
        break;
    case GenerateOutcome::OutputNotCreated:
        AfxMessageBox(L"生成失败！", MB_OK);
        break;
    case GenerateOutcome::Succeeded:
        AfxMessageBox(L"生成成功！", MB_OK);
        break;
    }
}

void CQuillfenDlg::OnBrowse()
{
    wchar_t path[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = nullptr;
    browse.pidlRoot = nullptr;
    browse.pszDisplayName = path;
    browse.lpszTitle = L"选择路径";
    browse.ulFlags = BIF_RETURNONLYFSDIRS;
    browse.lpfn = nullptr;
    browse.iImage = 0;

    const std::unique_ptr<ITEMIDLIST, ItemListFree> item(::SHBrowseForFolderW(&browse));
    if (!item)
        return;
    if (::SHGetPathFromIDListW(item.get(), path)) {
        m_strFolder = CString(path);
        GetDlgItem(IDC_FOLDER).SetWindowText(m_strFolder);
    }
}
