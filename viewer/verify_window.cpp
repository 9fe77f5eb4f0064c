#include "viewer/verify_window.h"

#include "framework/clipboard.h"
#include "framework/coloured_text.h"
#include "framework/common_dialogs.h"
#include "framework/exception_report.h"
#include "framework/message_box.h"
#include "framework/message_text.h"
#include "framework/popup_menu.h"
#include "framework/shell_drop.h"
#include "framework/window_dpi.h"
#include "manifest/selection.h"
#include "release/file_shown.h"
#include "release/signed_list.h"
#include "release/trusted_keys.h"
#include "report/report_text.h"
#include "report/signature_report.h"
#include "res/resource.h"

#include <shlobj.h>

#include <cwchar>

namespace {

constexpr UINT kNewsMessage = WM_APP + 1;
constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressMs = 250;

constexpr COLORREF kPassedColour = RGB(0x1C, 0x7C, 0x34);
constexpr COLORREF kFailedColour = RGB(0xC0, 0x1C, 0x1C);
constexpr COLORREF kStoppedColour = RGB(0xA0, 0x5A, 0x00);

// The list keeps this many dialog units of height at the smallest size.
constexpr int kLeastListHeight = 64;
// Between the check box and the buttons beside it at the smallest width.
constexpr int kLeastGap = 6;

// A path to a folder's filecrc.txt names the release in that folder.
CString ReleasePath(const CString& path)
{
    const std::wstring& text = path.Str();
    const size_t separator = text.find_last_of(L"\\/");
    const wchar_t* name = text.c_str() + (separator == std::wstring::npos ? 0 : separator + 1);
    const DWORD attributes = ::GetFileAttributesW(path);
    if (_wcsicmp(name, L"filecrc.txt") != 0 || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return path;
    if (separator == std::wstring::npos)
        return L".";
    // "C:\filecrc.txt" lies in "C:\", whose name keeps its backslash.
    const size_t end = separator == 2 && text[1] == L':' ? separator + 1 : separator;
    return CString(text.c_str(), end);
}

// A filter of the string table, "|" for each zero it stands for.
std::wstring FilterText(UINT id)
{
    std::wstring filter = FormatText(id).Str();
    for (wchar_t& ch : filter)
        if (ch == L'|')
            ch = L'\0';
    return filter + L'\0';
}

// A control's place in the dialog's client area.
RECT PlaceOf(HWND dialog, int id)
{
    RECT place{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

int DialogUnitsAcross(HWND dialog, int units)
{
    RECT rect{0, 0, units, units};
    ::MapDialogRect(dialog, &rect);
    return rect.right;
}

bool IsFolder(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool EndsWithZip(const CString& path)
{
    const std::wstring& text = path.Str();
    return text.size() >= 4 && _wcsicmp(text.c_str() + text.size() - 4, L".zip") == 0;
}

bool Exists(const CString& path)
{
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// The folder a path lies in ("C:\" for "C:\x").
CString ParentOf(const CString& path)
{
    const std::wstring& text = path.Str();
    const size_t separator = text.find_last_of(L"\\/");
    if (separator == std::wstring::npos)
        return L".";
    const size_t end = separator == 2 && text[1] == L':' ? separator + 1 : separator;
    return CString(text.c_str(), end);
}

CString MegabytesText(uint64_t bytes)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

CString TimeText(uint64_t seconds)
{
    if (seconds < 60)
        return FormatText(IDS_VIEWER_TIME_SECONDS, {NumberText(seconds)});
    return FormatText(IDS_VIEWER_TIME_MINUTES, {NumberText(seconds / 60), NumberText(seconds % 60)});
}

} // namespace

BEGIN_MESSAGE_MAP(CVerifyWindow, CDialog)
    ON_BN_CLICKED(IDC_OPEN_FOLDER, OnOpenFolder)
    ON_BN_CLICKED(IDC_OPEN_FILE, OnOpenFile)
    ON_BN_CLICKED(IDC_PROBLEMS_ONLY, OnProblemsOnly)
    ON_BN_CLICKED(IDC_COPY_REPORT, OnCopyReport)
    ON_BN_CLICKED(IDC_SAVE_REPORT, OnSaveReport)
    ON_BN_CLICKED(IDC_STOP, OnStop)
    ON_BN_CLICKED(IDC_TRUST_KEY, OnTrustKey)
    ON_MESSAGE(WM_SIZE, OnSize)
    ON_MESSAGE(WM_GETMINMAXINFO, OnGetMinMaxInfo)
    ON_MESSAGE(WM_DROPFILES, OnDropFiles)
    ON_MESSAGE(WM_NOTIFY, OnNotify)
    ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    ON_MESSAGE(WM_TIMER, OnTimer)
    ON_MESSAGE(kNewsMessage, OnNews)
    ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
    ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
    ON_COMMAND(IDC_CHECK_AGAIN, OnCheckAgain)
END_MESSAGE_MAP()

CVerifyWindow::CVerifyWindow(const CString& path, std::optional<int> fileType, std::optional<CString> digest,
                             bool oneFile)
    : CDialog(IDD_VERIFY), m_startPath(path), m_startType(fileType), m_startDigest(std::move(digest)),
      m_startOneFile(oneFile)
{
}

BOOL CVerifyWindow::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_icon = ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_APP));
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    m_check = std::make_unique<BackgroundCheck>(m_hWnd, kNewsMessage);
    // The template's places and font are for the DPI the window starts at;
    // on another monitor the window scales them itself.
    ScaleDialogItself(m_hWnd);
    m_notedDpi = m_dpi = WindowDpi(m_hWnd);
    m_baseFont = CGdiFont::FontOf(m_hWnd);
    m_results.Attach(GetDlgItem(IDC_RESULTS).m_hWnd, m_dpi);
    ScaleFonts();
    CProgressControl(GetDlgItem(IDC_PROGRESS).m_hWnd).SetRange(0, 1000);
    m_checkAgainKey.Attach(m_hWnd, VK_F5, IDC_CHECK_AGAIN);

    for (int id : {IDC_OPEN_FOLDER, IDC_OPEN_FILE})
        m_layout.Add(m_hWnd, id, kAnchorLeft | kAnchorTop);
    for (int id : {IDC_PROMPT, IDC_MANIFEST, IDC_HEADER, IDC_SIGNATURE})
        m_layout.Add(m_hWnd, id, kAnchorLeft | kAnchorTop | kAnchorRight);
    m_layout.Add(m_hWnd, IDC_TRUST_KEY, kAnchorRight | kAnchorTop);
    m_layout.Add(m_hWnd, IDC_RESULTS, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
    for (int id : {IDC_PROGRESS, IDC_PROGRESS_TEXT, IDC_SUMMARY, IDC_VERDICT})
        m_layout.Add(m_hWnd, id, kAnchorLeft | kAnchorRight | kAnchorBottom);
    m_layout.Add(m_hWnd, IDC_PROBLEMS_ONLY, kAnchorLeft | kAnchorBottom);
    for (int id : {IDC_COPY_REPORT, IDC_SAVE_REPORT, IDC_STOP, IDCANCEL})
        m_layout.Add(m_hWnd, id, kAnchorRight | kAnchorBottom);
    // The one-file view takes the place of everything below the open
    // buttons but the close button's row.
    RECT manifest{};
    RECT buttons{};
    ::GetWindowRect(GetDlgItem(IDC_MANIFEST).m_hWnd, &manifest);
    ::GetWindowRect(GetDlgItem(IDC_COPY_REPORT).m_hWnd, &buttons);
    RECT place{manifest.left, manifest.top, manifest.right, buttons.top - (buttons.bottom - buttons.top) / 3};
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    if (m_oneFile.Create(m_hWnd, place))
        m_layout.Add(m_hWnd, IDC_ONE_FILE_VIEW, kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom);
    // At the smallest, the buttons at the bottom come up to the check box
    // and the list keeps a few rows.
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int narrower = PlaceOf(m_hWnd, IDC_COPY_REPORT).left - PlaceOf(m_hWnd, IDC_PROBLEMS_ONLY).right -
                         DialogUnitsAcross(m_hWnd, kLeastGap);
    const RECT list = PlaceOf(m_hWnd, IDC_RESULTS);
    RECT least{0, 0, 0, kLeastListHeight};
    ::MapDialogRect(m_hWnd, &least);
    const int lower = list.bottom - list.top - least.bottom;
    m_minimum = {window.right - window.left - std::max(narrower, 0), window.bottom - window.top - std::max(lower, 0)};

    SetState(State::Empty);
    SetText(IDC_PROMPT, FormatText(IDS_VIEWER_PROMPT));
    if (m_startDigest || m_startOneFile) {
        ShowOneFileView(true);
        m_oneFile.Show(m_startPath, HowFileIsShown(m_startPath), m_startDigest);
        SetWindowText(FormatText(IDS_VIEWER_TITLE_PATH, {m_startPath}));
    } else if (!m_startPath.IsEmpty()) {
        Check(m_startPath, m_startType);
    }
    return TRUE;
}

void CVerifyWindow::SetState(State state)
{
    m_state = state;
    const bool done = state == State::Done;
    ::EnableWindow(GetDlgItem(IDC_STOP).m_hWnd, state == State::Checking);
    ::EnableWindow(GetDlgItem(IDC_COPY_REPORT).m_hWnd, done);
    ::EnableWindow(GetDlgItem(IDC_SAVE_REPORT).m_hWnd, done);
    ::ShowWindow(GetDlgItem(IDC_PROMPT).m_hWnd, state == State::Empty ? SW_SHOW : SW_HIDE);
    if (state == State::Checking)
        ::SetTimer(m_hWnd, kProgressTimer, kProgressMs, nullptr);
    else
        ::KillTimer(m_hWnd, kProgressTimer);
}

void CVerifyWindow::Check(const CString& path, std::optional<int> fileType)
{
    if (m_check->Running()) {
        m_next.emplace(path, fileType);
        m_check->RequestStop();
        SetText(IDC_PROGRESS_TEXT, FormatText(IDS_VIEWER_STOPPING));
        return;
    }
    // A file that is no release shows its digests, to compare with a hash.
    const FileShown shown = fileType ? FileShown::Release : HowFileIsShown(path);
    ShowOneFileView(shown != FileShown::Release);
    SetWindowText(FormatText(IDS_VIEWER_TITLE_PATH, {shown == FileShown::Release ? ReleasePath(path) : path}));
    if (shown != FileShown::Release) {
        m_oneFile.Show(path, shown, std::nullopt);
        return;
    }
    m_path = ReleasePath(path);
    m_typeGiven = fileType.has_value();
    m_fileType = fileType;
    m_newFilesType.reset();
    m_finished = FinishedCheck();
    m_finished.stamp = StampNow(m_path, L"filecrcw");
    ShowSignature();
    m_results.Clear();
    for (int id : {IDC_MANIFEST, IDC_HEADER, IDC_SUMMARY, IDC_VERDICT})
        SetText(id, CString());
    CProgressControl(GetDlgItem(IDC_PROGRESS).m_hWnd).SetPos(0);
    SetText(IDC_PROGRESS_TEXT, FormatText(IDS_VIEWER_READING, {m_path}));
    SetState(State::Checking);
    m_check->Start(m_path, fileType);
}

void CVerifyWindow::ShowOneFileView(bool shown)
{
    if (!shown)
        m_oneFile.StopReading();
    if (shown == (::IsWindowVisible(m_oneFile.m_hWnd) != FALSE))
        return;
    for (int id : {IDC_PROMPT, IDC_MANIFEST, IDC_HEADER, IDC_SIGNATURE, IDC_RESULTS, IDC_PROGRESS, IDC_PROGRESS_TEXT,
                   IDC_SUMMARY, IDC_VERDICT, IDC_PROBLEMS_ONLY, IDC_COPY_REPORT, IDC_SAVE_REPORT, IDC_STOP})
        ::ShowWindow(GetDlgItem(id).m_hWnd, shown || (id == IDC_PROMPT && m_state != State::Empty) ? SW_HIDE : SW_SHOW);
    ::ShowWindow(m_oneFile.m_hWnd, shown ? SW_SHOW : SW_HIDE);
    ShowSignature();
}

bool CVerifyWindow::KeyNotTrusted() const
{
    return m_finished.signature && m_finished.signature->status == SignatureStatus::Untrusted;
}

bool CVerifyWindow::ChooseSigningKey(std::string& bytes)
{
    const std::wstring filter = FilterText(IDS_VIEWER_KEY_FILTER);
    CString file;
    if (!AfxChooseFileToOpen(m_hWnd, filter.c_str(), file))
        return false;
    PublicKey key;
    CString error;
    if (!ReadKeyFile(file, bytes, key, error)) {
        AfxMessageBox(error, MB_OK | MB_ICONSTOP);
        return false;
    }
    // Kept only when it is the key that made the signature.
    SignatureVerdict verdict;
    ManifestProblem problem;
    if (!ListSignedByKey(m_path, file, verdict, problem)) {
        AfxMessageBox(FormatText(IDS_VIEWER_KEY_NOT_SIGNER, {file, key.fingerprint, problem.message}), MB_OK | MB_ICONSTOP);
        return false;
    }
    return true;
}

void CVerifyWindow::ShowSignature()
{
    // Nothing is said before the signature has been looked at: an empty
    // line, not an unsigned one.
    const std::optional<SignatureVerdict>& verdict = m_finished.signature;
    if (verdict)
        m_signatureColour = verdict->status == SignatureStatus::Valid      ? kPassedColour
                            : verdict->status == SignatureStatus::Unsigned ? ::GetSysColor(COLOR_GRAYTEXT)
                                                                           : kFailedColour;
    SetText(IDC_SIGNATURE, verdict ? SignatureLine(*verdict) : CString());
    const bool offered = KeyNotTrusted() && !::IsWindowVisible(m_oneFile.m_hWnd);
    ::ShowWindow(GetDlgItem(IDC_TRUST_KEY).m_hWnd, offered ? SW_SHOW : SW_HIDE);
}

void CVerifyWindow::OnTrustKey()
{
    // The key that signed the list, trusted only on the user's word, after
    // they have seen its fingerprint; then the list is checked again. Where
    // the check did not find the key, the user names its file.
    if (!KeyNotTrusted())
        return;
    std::string bytes = m_finished.signature->signingKey;
    if (bytes.empty() && !ChooseSigningKey(bytes))
        return;
    PublicKey key;
    CString reason;
    if (!ReadPublicKey(bytes, key, reason))
        return;
    const CString signer = key.name.IsEmpty() ? FormatText(IDS_VIEWER_TRUST_NO_NAME) : key.name;
    const CString question = FormatText(IDS_VIEWER_TRUST_QUESTION, {FormatName(key.format), key.fingerprint, signer});
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    try {
        KeepTrustedKey(key, bytes);
    } catch (CException* error) {
        const CString text = FormatText(IDS_VIEWER_TRUST_FAILED, {ExceptionReportText(error)});
        error->Delete();
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return;
    }
    OnCheckAgain();
}

void CVerifyWindow::OnOK()
{
    // Enter presses the default button; a bare IDOK has nothing to do.
}

void CVerifyWindow::OnCancel()
{
    if (m_check && m_check->Running()) {
        // Closing stops the check first: the window goes once it has.
        m_closeWhenStopped = true;
        m_check->RequestStop();
        SetText(IDC_PROGRESS_TEXT, FormatText(IDS_VIEWER_STOPPING));
        return;
    }
    CDialog::OnCancel();
}

void CVerifyWindow::OnStop()
{
    if (!m_check->Running())
        return;
    m_check->RequestStop();
    ::EnableWindow(GetDlgItem(IDC_STOP).m_hWnd, FALSE);
    SetText(IDC_PROGRESS_TEXT, FormatText(IDS_VIEWER_STOPPING));
}

void CVerifyWindow::OnCheckAgain()
{
    if (!m_path.IsEmpty())
        Check(m_path, m_fileType);
}

void CVerifyWindow::OnOpenFolder()
{
    CString folder;
    if (AfxChooseFolder(m_hWnd, FormatText(IDS_VIEWER_CHOOSE_FOLDER), folder))
        Check(folder, std::nullopt);
}

void CVerifyWindow::OnOpenFile()
{
    const std::wstring filter = FilterText(IDS_VIEWER_OPEN_FILTER);
    CString file;
    if (AfxChooseFileToOpen(m_hWnd, filter.c_str(), file))
        Check(file, std::nullopt);
}

LRESULT CVerifyWindow::OnDropFiles(WPARAM wParam, LPARAM)
{
    const CDroppedFiles drop(reinterpret_cast<HDROP>(wParam));
    const std::vector<CString> paths = drop.Paths();
    if (!paths.empty())
        Check(paths.front(), std::nullopt);
    return 0;
}

void CVerifyWindow::OnProblemsOnly()
{
    m_results.SetProblemsOnly(::IsDlgButtonChecked(m_hWnd, IDC_PROBLEMS_ONLY) == BST_CHECKED);
}

void CVerifyWindow::OnCopyReport()
{
    if (m_state == State::Done)
        AfxCopyToClipboard(m_hWnd, WindowReportText(m_finished, m_results.Rows()));
}

void CVerifyWindow::OnSaveReport()
{
    if (m_state != State::Done)
        return;
    const std::wstring filter = FilterText(IDS_VIEWER_SAVE_FILTER);
    CString path = FormatText(IDS_VIEWER_REPORT_NAME);
    int type = 1;
    if (!AfxChooseFileToSave(m_hWnd, filter.c_str(), L"txt", path, type))
        return;
    try {
        SaveReport(path, type == 2, m_finished, m_results.Rows());
    } catch (CException* error) {
        const CString text = FormatText(IDS_VIEWER_SAVE_FAILED, {ExceptionReportText(error)});
        error->Delete();
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
}

void CVerifyWindow::CopySelectedRows()
{
    const std::vector<const ReportRow*> rows = m_results.SelectedRows();
    if (!rows.empty())
        AfxCopyToClipboard(m_hWnd, RowsText(rows));
}

void CVerifyWindow::CopySelectedNames()
{
    std::wstring text;
    for (const ReportRow* row : m_results.SelectedRows()) {
        if (row->kind == ReportRow::Kind::BadLine)
            continue;
        if (!text.empty())
            text += L"\r\n";
        text += row->name.Str();
    }
    if (!text.empty())
        AfxCopyToClipboard(m_hWnd, CString(std::move(text)));
}

void CVerifyWindow::OpenFolderOf(const ReportRow& row) const
{
    // A release ZIP's files lie in the ZIP: it is the one shown, selected
    // in its folder. Otherwise the file, selected in its folder; when it is
    // not there (missing), the folder it belongs in, opened.
    CString target = m_path;
    if (IsFolder(m_path) || !EndsWithZip(m_path)) {
        const CString base = IsFolder(m_path) ? m_path : ParentOf(m_path);
        std::wstring name = row.name.Str();
        for (wchar_t& ch : name)
            if (ch == L'/')
                ch = L'\\';
        const std::wstring& folder = base.Str();
        target = CString(folder + (folder.empty() || folder.back() == L'\\' ? L"" : L"\\") + name);
        if (!Exists(target)) {
            const CString parent = ParentOf(target);
            ::ShellExecuteW(m_hWnd, L"open", IsFolder(parent) ? parent : base, nullptr, nullptr, SW_SHOWNORMAL);
            return;
        }
    }
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(::SHParseDisplayName(target, nullptr, &item, 0, nullptr)) && item) {
        ::SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        ::CoTaskMemFree(item);
    }
}

LRESULT CVerifyWindow::OnContextMenu(WPARAM wParam, LPARAM lParam)
{
    const HWND list = m_results.Handle();
    if (reinterpret_cast<HWND>(wParam) != list) {
        Default();
        return 0;
    }
    POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const bool fromKeyboard = lParam == -1;
    if (fromKeyboard) {
        // Shift+F10 or the menu key: at the row with the focus.
        const int focused = m_results.FocusedItem();
        RECT place{LVIR_LABEL, 0, 0, 0};
        if (focused < 0 || !::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(focused), reinterpret_cast<LPARAM>(&place)))
            place = RECT{0, 0, 0, 0};
        at = {place.left + 8, place.bottom};
        ::ClientToScreen(list, &at);
    } else {
        // A right click on a row that is not selected selects it alone.
        m_results.SelectAt(at);
    }
    const std::vector<const ReportRow*> rows = m_results.SelectedRows();
    const bool named = !rows.empty() && rows.front()->kind != ReportRow::Kind::BadLine;
    CPopupMenu menu;
    menu.Append(IDC_MENU_COPY_ROW, FormatText(IDS_VIEWER_MENU_COPY_ROW), !rows.empty());
    menu.Append(IDC_MENU_COPY_NAME, FormatText(IDS_VIEWER_MENU_COPY_NAME), named);
    menu.Append(IDC_MENU_OPEN_FOLDER, FormatText(IDS_VIEWER_MENU_OPEN_FOLDER), named && rows.size() == 1);
    menu.AppendSeparator();
    menu.Append(IDC_CHECK_AGAIN, FormatText(IDS_VIEWER_MENU_CHECK_AGAIN), !m_path.IsEmpty());
    switch (menu.Track(m_hWnd, at)) {
    case IDC_MENU_COPY_ROW:
        CopySelectedRows();
        break;
    case IDC_MENU_COPY_NAME:
        CopySelectedNames();
        break;
    case IDC_MENU_OPEN_FOLDER:
        OpenFolderOf(*rows.front());
        break;
    case IDC_CHECK_AGAIN:
        OnCheckAgain();
        break;
    default:
        break;
    }
    return 0;
}

LRESULT CVerifyWindow::OnNotify(WPARAM, LPARAM lParam)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->idFrom != IDC_RESULTS) {
        Default();
        return 0;
    }
    if (header->code == LVN_COLUMNCLICK) {
        m_results.SortBy(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    } else if (header->code == LVN_KEYDOWN) {
        const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey;
        const bool control = ::GetKeyState(VK_CONTROL) < 0;
        if (control && key == 'C')
            CopySelectedRows();
        else if (control && key == 'A')
            m_results.SelectAll();
    } else {
        Default();
    }
    return 0;
}

LRESULT CVerifyWindow::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    const HWND control = reinterpret_cast<HWND>(lParam);
    if (control == GetDlgItem(IDC_VERDICT).m_hWnd)
        return AfxColouredStaticText(wParam, m_verdictColour);
    if (control == GetDlgItem(IDC_SIGNATURE).m_hWnd)
        return AfxColouredStaticText(wParam, m_signatureColour);
    Default();
    return 0;
}

LRESULT CVerifyWindow::OnSize(WPARAM, LPARAM)
{
    m_layout.Arrange(m_hWnd);
    m_results.FitToWidth();
    return 0;
}

LRESULT CVerifyWindow::OnGetMinMaxInfo(WPARAM, LPARAM lParam)
{
    if (m_minimum.cx > 0) {
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {::MulDiv(m_minimum.cx, m_dpi, m_notedDpi), ::MulDiv(m_minimum.cy, m_dpi, m_notedDpi)};
    }
    return 0;
}

void CVerifyWindow::ScaleFonts()
{
    const double scale = static_cast<double>(m_dpi) / m_notedDpi;
    HFONT font = nullptr;
    if (m_dpi != m_notedDpi) {
        m_font.Make(m_baseFont, scale, false);
        font = m_font.Get();
    } else {
        font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    }
    m_verdictFont.Make(m_baseFont, 1.2 * scale, true);
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(child == GetDlgItem(IDC_VERDICT).m_hWnd ? m_verdictFont.Get() : font),
                       TRUE);
}

LRESULT CVerifyWindow::OnDpiChanged(WPARAM wParam, LPARAM lParam)
{
    // Moved to a monitor of another DPI: fonts, places, icons and columns
    // for it, in the size the system suggests.
    m_dpi = HIWORD(wParam) > 0 ? HIWORD(wParam) : m_notedDpi;
    m_layout.SetScale(m_dpi, m_notedDpi);
    ScaleFonts();
    m_results.ScaleTo(m_dpi);
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (suggested)
        ::SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    m_layout.Arrange(m_hWnd);
    m_results.FitColumns();
    return 0;
}

LRESULT CVerifyWindow::OnTimer(WPARAM, LPARAM)
{
    if (m_state == State::Checking && !m_check->StopRequested())
        ShowProgress();
    return 0;
}

void CVerifyWindow::ShowProgress()
{
    const BackgroundCheck::Progress progress = m_check->GetProgress();
    if (!progress.begun)
        return;
    const uint64_t total = progress.bytesTotal;
    const uint64_t done = std::min(progress.bytesDone, total);
    CProgressControl(GetDlgItem(IDC_PROGRESS).m_hWnd).SetPos(total ? static_cast<int>(done * 1000 / total) : 0);
    const ULONGLONG elapsedMs = ::GetTickCount64() - progress.startedAt;
    CString left = L"...";
    if (done > 0 && elapsedMs > 0)
        left = TimeText(static_cast<uint64_t>((total - done) * (elapsedMs / 1000.0) / done + 0.5));
    SetText(IDC_PROGRESS_TEXT, FormatText(IDS_VIEWER_PROGRESS, {MegabytesText(done), MegabytesText(total), progress.current, left}));
}

void CVerifyWindow::ShowHeader()
{
    const ReportHeader& header = *m_finished.header;
    m_results.ShowChecksumsOf(header.format);
    SetText(IDC_MANIFEST, FormatText(IDS_VIEWER_MANIFEST, {header.path}));
    CString line;
    for (const CString& part : HeaderLines(header)) {
        if (!line.IsEmpty())
            line += L"\x3000";
        line += part;
    }
    if (m_newFilesType) {
        line += L"\x3000";
        line += FormatText(*m_newFilesType == FileTypeZip ? IDS_VIEWER_NEW_ZIP : IDS_VIEWER_NEW_MODULES);
        if (!m_typeGiven)
            line += FormatText(IDS_VIEWER_NEW_BY_NAMES);
    }
    SetText(IDC_HEADER, line);
}

LRESULT CVerifyWindow::OnNews(WPARAM, LPARAM)
{
    BackgroundCheck::News news = m_check->TakeNews();
    if (news.header) {
        m_finished.header = std::move(news.header);
        m_newFilesType = news.newFilesType;
        ShowHeader();
    }
    // The signature is told before the files, perhaps in an earlier batch
    // of news than the end: its line is shown at once.
    if (news.signature) {
        m_finished.signature = std::move(news.signature);
        ShowSignature();
    }
    if (!news.rows.empty())
        m_results.Add(std::move(news.rows));
    if (news.ended)
        Finish(news);
    return 0;
}

void CVerifyWindow::Finish(BackgroundCheck::News& news)
{
    m_finished.outcome = news.outcome;
    m_finished.counts = news.counts;
    m_finished.newFilesLooked = news.newFilesLooked;
    m_finished.problem = std::move(news.problem);
    SetState(State::Done);
    m_results.FitColumns();
    if (m_closeWhenStopped) {
        CDialog::OnCancel();
        return;
    }
    CProgressControl progress(GetDlgItem(IDC_PROGRESS).m_hWnd);
    SetText(IDC_PROGRESS_TEXT, CString());
    switch (m_finished.outcome) {
    case CheckOutcome::Refused:
        progress.SetPos(0);
        m_verdictColour = kFailedColour;
        SetText(IDC_SUMMARY, m_finished.problem ? m_finished.problem->message : CString());
        SetText(IDC_VERDICT, FormatText(IDS_VIEWER_CANNOT_VERIFY));
        break;
    case CheckOutcome::Stopped:
        m_verdictColour = kStoppedColour;
        SetText(IDC_SUMMARY, SummaryLine(m_finished.counts, m_finished.newFilesLooked));
        SetText(IDC_VERDICT, FormatText(IDS_VIEWER_STOPPED));
        break;
    case CheckOutcome::Verified:
    case CheckOutcome::NotVerified:
        progress.SetPos(1000);
        m_verdictColour = m_finished.counts.AllMatch() ? kPassedColour : kFailedColour;
        SetText(IDC_SUMMARY, SummaryLine(m_finished.counts, m_finished.newFilesLooked));
        SetText(IDC_VERDICT, SignedVerdictLine(m_finished.counts, m_finished.signature ? &*m_finished.signature : nullptr));
        break;
    }
    if (m_next) {
        const auto next = std::move(*m_next);
        m_next.reset();
        Check(next.first, next.second);
    }
}
