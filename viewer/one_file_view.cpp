#include "viewer/one_file_view.h"

#include "formats/pasted_digest.h"
#include "framework/clipboard.h"
#include "framework/coloured_text.h"
#include "framework/list_control.h"
#include "framework/message_text.h"
#include "release/digest_texts.h"
#include "release/path_units.h"
#include "res/resource.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

constexpr UINT kReadMessage = WM_APP + 2;
constexpr UINT_PTR kReadingTimer = 1;
constexpr UINT kReadingMs = 250;
constexpr int kRows = 1 + static_cast<int>(kFileDigestCount); // CRC-32, then the digests

constexpr COLORREF kMatchColour = RGB(0x1C, 0x7C, 0x34);
constexpr COLORREF kMismatchColour = RGB(0xC0, 0x1C, 0x1C);

// A row's value as hex: the CRC-32 in eight digits, a digest whole.
CString ValueText(const FileDigests& digests, int row)
{
    return row == 0 ? Crc32Hex(digests.crc) : DigestHex(digests.digests[static_cast<size_t>(row - 1)]);
}

// The row that holds the pasted digest's algorithm.
int RowOf(const digests::PastedDigest& pasted)
{
    return pasted.isCrc ? 0 : 1 + static_cast<int>(pasted.digest.algorithm);
}

CString RowName(int row)
{
    return row == 0 ? CString(L"CRC-32") : AlgorithmText(static_cast<digests::Algorithm>(row - 1));
}

CString MebibytesText(uint64_t bytes)
{
    wchar_t text[32];
    std::swprintf(text, 32, L"%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

bool IsBlank(const CString& text)
{
    for (wchar_t unit : text.Str())
        if (!std::iswspace(unit))
            return false;
    return true;
}

bool SameName(const std::u16string& given, const CString& path)
{
    const CString name = FileNameOf(path);
    return _wcsicmp(CString(std::wstring(given.begin(), given.end())), name) == 0;
}

} // namespace

BEGIN_MESSAGE_MAP(COneFileView, CDialog)
    ON_BN_CLICKED(IDC_ONE_STOP, OnStop)
    ON_EN_CHANGE(IDC_ONE_GIVEN, OnGivenChanged)
    ON_BN_CLICKED(IDC_ONE_COPY_FIRST + 0, OnCopy<0>)
    ON_BN_CLICKED(IDC_ONE_COPY_FIRST + 1, OnCopy<1>)
    ON_BN_CLICKED(IDC_ONE_COPY_FIRST + 2, OnCopy<2>)
    ON_BN_CLICKED(IDC_ONE_COPY_FIRST + 3, OnCopy<3>)
    ON_BN_CLICKED(IDC_ONE_COPY_FIRST + 4, OnCopy<4>)
    ON_BN_CLICKED(IDC_ONE_COPY_FIRST + 5, OnCopy<5>)
    ON_MESSAGE(WM_SIZE, OnSize)
    ON_MESSAGE(WM_CTLCOLORSTATIC, OnCtlColorStatic)
    ON_MESSAGE(WM_TIMER, OnTimer)
    ON_MESSAGE(kReadMessage, OnRead)
END_MESSAGE_MAP()

COneFileView::COneFileView() : CDialog(IDD_ONE_FILE) {}

bool COneFileView::Create(HWND parent, const RECT& place)
{
    if (!CreateChild(parent, IDC_ONE_FILE_VIEW))
        return false;
    ::SetWindowPos(m_hWnd, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

BOOL COneFileView::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_reading = std::make_unique<FileDigestReading>(m_hWnd, kReadMessage);
    m_verdictFont.MakeBoldOf(m_hWnd, 2.0);
    GetDlgItem(IDC_ONE_VERDICT).SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_verdictFont.Get()), TRUE);
    CProgressControl(GetDlgItem(IDC_ONE_PROGRESS).m_hWnd).SetRange(0, 1000);
    // Laid out at the template's size: the parent sizes the view after.
    for (int id : {IDC_ONE_PATH, IDC_ONE_SIZE, IDC_ONE_NOTE, IDC_ONE_PROGRESS, IDC_ONE_GIVEN, IDC_ONE_COMPARED})
        m_layout.Add(m_hWnd, id, kAnchorLeft | kAnchorTop | kAnchorRight);
    m_layout.Add(m_hWnd, IDC_ONE_STOP, kAnchorRight | kAnchorTop);
    for (int row = 0; row < kRows; ++row) {
        m_layout.Add(m_hWnd, IDC_ONE_VALUE_FIRST + row, kAnchorLeft | kAnchorTop | kAnchorRight);
        m_layout.Add(m_hWnd, IDC_ONE_COPY_FIRST + row, kAnchorRight | kAnchorTop);
        m_layout.Add(m_hWnd, IDC_ONE_MARK_FIRST + row, kAnchorRight | kAnchorTop);
    }
    return FALSE;
}

void COneFileView::Show(const CString& path, FileShown shown, const std::optional<CString>& given)
{
    if (!m_hWnd)
        return;
    m_path = path;
    m_digests.reset();
    m_stopped = false;
    SetText(IDC_ONE_PATH, FormatText(IDS_ONE_FILE_PATH, {path}));
    SetText(IDC_ONE_SIZE, CString());
    SetText(IDC_ONE_NOTE, shown == FileShown::ZipWithoutManifest ? FormatText(IDS_ONE_FILE_ZIP_NOTE)
                          : shown == FileShown::OneFile        ? FormatText(IDS_ONE_FILE_NOTE)
                                                               : CString());
    for (int row = 0; row < kRows; ++row)
        SetText(IDC_ONE_VALUE_FIRST + row, CString());
    CProgressControl(GetDlgItem(IDC_ONE_PROGRESS).m_hWnd).SetPos(0);
    ::EnableWindow(GetDlgItem(IDC_ONE_STOP).m_hWnd, TRUE);
    m_readingNumber = m_reading->Start(path);
    ::SetTimer(m_hWnd, kReadingTimer, kReadingMs, nullptr);
    // A hash given, else one the reader has just copied from the page.
    CString hash;
    if (given)
        hash = *given;
    else if (AfxReadClipboardText(m_hWnd, hash) && !digests::ReadPastedDigest(Units(hash)))
        hash = CString();
    SetText(IDC_ONE_GIVEN, hash); // compared on its change
    Compare();
}

void COneFileView::OnOK()
{
    // Enter in the hash's field has nothing more to do: it is compared as typed.
}

void COneFileView::OnCancel()
{
    // Esc closes the window, as anywhere in it.
    ::PostMessageW(::GetParent(m_hWnd), WM_COMMAND, IDCANCEL, 0);
}

void COneFileView::OnStop()
{
    m_reading->RequestStop();
    ::EnableWindow(GetDlgItem(IDC_ONE_STOP).m_hWnd, FALSE);
}

void COneFileView::OnGivenChanged()
{
    Compare();
}

void COneFileView::CopyRow(int row)
{
    if (m_digests)
        AfxCopyToClipboard(::GetAncestor(m_hWnd, GA_ROOT), ValueText(*m_digests, row));
}

LRESULT COneFileView::OnTimer(WPARAM, LPARAM)
{
    ShowProgress();
    return 0;
}

void COneFileView::ShowProgress()
{
    const uint64_t total = m_reading->BytesTotal();
    const uint64_t done = std::min(m_reading->BytesDone(), total);
    CProgressControl(GetDlgItem(IDC_ONE_PROGRESS).m_hWnd).SetPos(total ? static_cast<int>(done * 1000 / total) : 0);
    SetText(IDC_ONE_SIZE, FormatText(IDS_ONE_FILE_READING, {MebibytesText(done), MebibytesText(total)}));
}

LRESULT COneFileView::OnRead(WPARAM number, LPARAM)
{
    if (number != m_readingNumber)
        return 0; // a reading stopped for the one now running
    ::KillTimer(m_hWnd, kReadingTimer);
    ::EnableWindow(GetDlgItem(IDC_ONE_STOP).m_hWnd, FALSE);
    FileDigestReading::Outcome outcome = m_reading->TakeOutcome();
    m_digests = outcome.digests;
    m_stopped = !m_digests && outcome.failure.IsEmpty();
    if (!outcome.failure.IsEmpty())
        SetText(IDC_ONE_SIZE, FormatText(IDS_ONE_FILE_FAILED, {outcome.failure}));
    if (m_digests) {
        CProgressControl(GetDlgItem(IDC_ONE_PROGRESS).m_hWnd).SetPos(1000);
        SetText(IDC_ONE_SIZE, FormatText(IDS_ONE_FILE_SIZE, {NumberText(m_digests->size), MebibytesText(m_digests->size)}));
        for (int row = 0; row < kRows; ++row)
            SetText(IDC_ONE_VALUE_FIRST + row, ValueText(*m_digests, row));
    }
    Compare();
    return 0;
}

void COneFileView::Compare()
{
    CString text;
    GetDlgItem(IDC_ONE_GIVEN).GetWindowText(text);
    const std::optional<digests::PastedDigest> pasted = digests::ReadPastedDigest(Units(text));
    CString verdict;
    CString compared;
    int marked = -1;
    if (IsBlank(text)) {
        compared = FormatText(IDS_ONE_FILE_PASTE_HINT);
    } else if (!pasted) {
        compared = FormatText(IDS_ONE_FILE_NOT_A_DIGEST);
    } else if (!m_digests) {
        compared = FormatText(m_stopped ? IDS_ONE_FILE_STOPPED : IDS_ONE_FILE_WAITING);
    } else {
        marked = RowOf(*pasted);
        const bool match = pasted->isCrc ? pasted->crc == m_digests->crc
                                         : pasted->digest == m_digests->digests[static_cast<size_t>(marked - 1)];
        m_verdictColour = match ? kMatchColour : kMismatchColour;
        verdict = FormatText(match ? IDS_ONE_FILE_MATCH : IDS_ONE_FILE_MISMATCH);
        compared = FormatText(match ? IDS_ONE_FILE_MATCH_TEXT : IDS_ONE_FILE_MISMATCH_TEXT, {RowName(marked)});
        if (!pasted->name.empty() && !SameName(pasted->name, m_path))
            compared += FormatText(IDS_ONE_FILE_NAME_DIFFERS,
                                   {CString(std::wstring(pasted->name.begin(), pasted->name.end()))});
    }
    m_markedRow = marked;
    SetText(IDC_ONE_VERDICT, verdict);
    SetText(IDC_ONE_COMPARED, compared);
    for (int row = 0; row < kRows; ++row)
        SetText(IDC_ONE_MARK_FIRST + row, row == marked ? verdict : CString());
}

LRESULT COneFileView::OnCtlColorStatic(WPARAM wParam, LPARAM lParam)
{
    const HWND control = reinterpret_cast<HWND>(lParam);
    const bool coloured = control == GetDlgItem(IDC_ONE_VERDICT).m_hWnd ||
                          (m_markedRow >= 0 && control == GetDlgItem(IDC_ONE_MARK_FIRST + m_markedRow).m_hWnd);
    if (!coloured) {
        Default();
        return 0;
    }
    return AfxColouredStaticText(wParam, m_verdictColour);
}

LRESULT COneFileView::OnSize(WPARAM, LPARAM)
{
    m_layout.Arrange(m_hWnd);
    return 0;
}
