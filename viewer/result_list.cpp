#include "viewer/result_list.h"

#include "framework/message_text.h"
#include "framework/window_dpi.h"
#include "release/digest_texts.h"
#include "report/report_text.h"
#include "res/resource.h"

#include <shlwapi.h>

#include <algorithm>
#include <array>
#include <cwchar>

namespace {

// The icon of a row, and the order of the verdicts when sorted by them.
int IconIndex(const ReportRow& row)
{
    switch (row.kind) {
    case ReportRow::Kind::NewFile:
        return 4;
    case ReportRow::Kind::BadLine:
        return 5;
    case ReportRow::Kind::NotDownloaded: // never shown
    case ReportRow::Kind::Entry:
        break;
    }
    return static_cast<int>(row.verdict); // matching, changed, missing, unreadable: 0 to 3
}

const UINT kIcons[] = {IDI_VERDICT_MATCHING, IDI_VERDICT_CHANGED, IDI_VERDICT_MISSING,
                       IDI_VERDICT_UNREADABLE, IDI_VERDICT_NEW, IDI_VERDICT_BAD_LINE};
const UINT kColumnTitles[] = {IDS_VIEWER_COLUMN_RESULT, IDS_VIEWER_COLUMN_FILE, IDS_VIEWER_COLUMN_LISTED,
                              IDS_VIEWER_COLUMN_NOW, IDS_VIEWER_COLUMN_NOTE};
// Widths before there is anything to show, in the list's average
// character widths.
const int kColumnChars[] = {8, 28, 11, 11, 32};
// Room around a cell's text, as the list view draws it; the sort arrow's
// beside a title.
constexpr int kCellPadding = 16;
constexpr int kArrowRoom = 18;
// Too little room for every column whole: a digest keeps its first 16
// digits in sight, the names a quarter of the list, the notes a third.
const wchar_t kDigestShown[] = L"0123456789abcdef…";

// An icon of the program's resources, destroyed with the object.
class LoadedIcon {
public:
    LoadedIcon(UINT id, int size)
        : m_icon(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0)))
    {
    }
    ~LoadedIcon()
    {
        if (m_icon)
            ::DestroyIcon(m_icon);
    }
    LoadedIcon(const LoadedIcon&) = delete;
    LoadedIcon& operator=(const LoadedIcon&) = delete;
    HICON Get() const { return m_icon; }

private:
    HICON m_icon;
};

int AverageCharWidth(HWND window)
{
    HDC dc = ::GetDC(window);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, old);
    ::ReleaseDC(window, dc);
    return metrics.tmAveCharWidth > 0 ? metrics.tmAveCharWidth : 7;
}

// Rows with a checksum come after those without; then by its value. A
// CRC-32 in decimal and a digest in hex (its digits all there) are in the
// order of their values when the shorter text comes first, then digit by digit.
int CompareChecksums(const CString& left, const CString& right)
{
    const std::wstring& a = left.Str();
    const std::wstring& b = right.Str();
    if (a.empty() != b.empty())
        return a.empty() ? -1 : 1;
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// A CRC-32 as an SFV file writes it: eight upper-case hex digits.
CString SfvCrcText(uint32_t crc)
{
    wchar_t text[9];
    std::swprintf(text, 9, L"%08X", static_cast<unsigned>(crc));
    return text;
}

// A row of each verdict the list can show.
std::vector<ReportRow> EveryVerdict()
{
    std::vector<ReportRow> rows(6);
    const Verdict verdicts[] = {Verdict::Matching, Verdict::Changed, Verdict::Missing, Verdict::Unreadable};
    for (size_t at = 0; at < 4; ++at)
        rows[at].verdict = verdicts[at];
    rows[4].kind = ReportRow::Kind::NewFile;
    rows[5].kind = ReportRow::Kind::BadLine;
    return rows;
}

} // namespace

void ResultList::Attach(HWND list, int dpi)
{
    m_list = CListControl(list);
    // The cell tips below show every cut cell whole; the list's own would
    // show the first column's alone.
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
    ScaleTo(dpi);
    m_charWidth = AverageCharWidth(list);
    for (int column = 0; column < kColumns; ++column)
        m_list.AddColumn(FormatText(kColumnTitles[column]), kColumnChars[column] * m_charWidth,
                         column == kListed || column == kNow ? LVCFMT_RIGHT : LVCFMT_LEFT);
    m_tips.Attach(list);
    FitColumns();
}

void ResultList::ScaleTo(int dpi)
{
    m_iconSize = MetricAtDpi(SM_CXSMICON, dpi);
    auto icons = std::make_unique<CImageList>(m_iconSize, m_iconSize);
    for (UINT id : kIcons) {
        const LoadedIcon icon(id, m_iconSize);
        icons->Add(icon.Get());
    }
    m_list.SetSmallImages(icons->Handle());
    m_icons = std::move(icons);
}

int ResultList::FocusedItem() const
{
    return static_cast<int>(m_list.SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void ResultList::SelectAt(POINT at)
{
    LVHITTESTINFO hit{};
    hit.pt = at;
    ::ScreenToClient(m_list.m_hWnd, &hit.pt);
    const int item = static_cast<int>(m_list.SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (item < 0 || (hit.flags & LVHT_ONITEM) == 0)
        return;
    if (m_list.SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED) & LVIS_SELECTED)
        return;
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    m_list.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    m_list.SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
}

void ResultList::ShowChecksumsOf(ReportHeader::Format format)
{
    m_format = format;
    const bool digests = format == ReportHeader::Format::DigestList;
    for (int column : {kListed, kNow})
        m_list.SetColumn(column, m_list.GetColumnWidth(column), digests ? LVCFMT_LEFT : LVCFMT_RIGHT);
}

int ResultList::TextWidth(const CString& text) const
{
    return m_list.GetStringWidth(text) + kCellPadding;
}

int ResultList::AvailableWidth() const
{
    RECT client{};
    ::GetClientRect(m_list.m_hWnd, &client);
    return client.right;
}

void ResultList::FitColumns()
{
    for (int column = 0; column < kColumns; ++column)
        m_wanted[column] = TextWidth(FormatText(kColumnTitles[column])) + kArrowRoom;
    // Every verdict's word, whichever come: the column never cuts one.
    const int icon = m_iconSize + 6;
    for (const ReportRow& row : EveryVerdict())
        m_wanted[kResult] = std::max(m_wanted[kResult], TextWidth(VerdictWord(row)) + icon);
    for (const ReportRow& row : m_rows)
        for (int column = kFile; column < kColumns; ++column)
            m_wanted[column] = std::max(m_wanted[column], TextWidth(CellText(row, column)));
    Distribute();
}

void ResultList::Distribute()
{
    // Too wide for the list: the digests give way first, then the names,
    // so that the notes (the reason a file could not be read) stay in sight.
    std::array<int, kColumns> widths = m_wanted;
    const int available = AvailableWidth();
    const int noteFloor = std::min(widths[kNote], std::max(available / 3, LeastNoteWidth()));
    int excess = noteFloor - available;
    for (int column = kResult; column < kNote; ++column)
        excess += widths[column];
    const int digestFloor = TextWidth(kDigestShown);
    const int fileFloor = std::max(available / 4, TextWidth(FormatText(kColumnTitles[kFile])) + kArrowRoom);
    for (int column : {kListed, kNow, kFile}) {
        const int floor = column == kFile ? fileFloor : digestFloor;
        const int give = std::min(excess, widths[column] - floor);
        if (give > 0) {
            widths[column] -= give;
            excess -= give;
        }
    }
    m_list.SetRedraw(false);
    for (int column = kResult; column < kNote; ++column)
        m_list.SetColumnWidth(column, widths[column]);
    m_list.SetRedraw(true);
    FillLastColumn();
}

int ResultList::LeastNoteWidth() const
{
    return TextWidth(FormatText(kColumnTitles[kNote])) + kArrowRoom;
}

int ResultList::OtherColumnsWidth() const
{
    int others = 0;
    for (int column = kResult; column < kNote; ++column)
        others += m_list.GetColumnWidth(column);
    return others;
}

void ResultList::FitToWidth()
{
    // What the window gains or gives goes to 说明 while the others keep
    // their room; narrower than that, they give way too.
    if (OtherColumnsWidth() + LeastNoteWidth() > AvailableWidth())
        Distribute();
    else
        FillLastColumn();
}

void ResultList::FillLastColumn()
{
    const int width = std::max(LeastNoteWidth(), AvailableWidth() - OtherColumnsWidth());
    if (width != m_list.GetColumnWidth(kNote))
        m_list.SetColumnWidth(kNote, width);
}

CString ResultList::CellText(const ReportRow& row, int column) const
{
    switch (column) {
    case kResult:
        return VerdictWord(row);
    case kFile:
        return row.kind == ReportRow::Kind::BadLine ? FormatText(IDS_VIEWER_BAD_LINE_PLACE, {NumberText(static_cast<unsigned>(row.line))})
                                                   : row.name;
    case kListed:
        if (row.expectedDigest)
            return DigestHex(*row.expectedDigest);
        if (row.kind != ReportRow::Kind::Entry)
            return CString();
        return m_format == ReportHeader::Format::Sfv ? SfvCrcText(row.expected) : NumberText(row.expected);
    case kNow:
        if (!row.HasActual())
            return CString();
        if (row.expectedDigest)
            return row.actualDigest ? DigestHex(*row.actualDigest) : CString();
        return m_format == ReportHeader::Format::Sfv ? SfvCrcText(row.actual) : NumberText(row.actual);
    default:
        break;
    }
    if (row.padded)
        return PaddedNote(*row.padded);
    return row.reason;
}

void ResultList::Clear()
{
    m_list.DeleteAllItems();
    m_rows.clear();
    m_sortColumn = -1;
    m_ascending = true;
    m_list.SetSortArrow(-1, true);
    m_tips.Hide();
    m_format = ReportHeader::Format::Manifest;
}

void ResultList::Add(std::vector<ReportRow>&& rows)
{
    const bool first = m_rows.empty();
    m_list.SetRedraw(false);
    for (ReportRow& row : rows) {
        m_rows.push_back(std::move(row));
        Show(m_rows.size() - 1);
    }
    if (m_sortColumn >= 0)
        Sort();
    m_list.SetRedraw(true);
    // The first rows size the columns (the window sizes them again at the
    // end); later ones may bring the scroll bar, which the last column makes
    // room for.
    if (first)
        FitColumns();
    else
        FillLastColumn();
}

void ResultList::Show(size_t index)
{
    const ReportRow& row = m_rows[index];
    // A file not downloaded is told by the summary; the list shows what was checked.
    if (row.kind == ReportRow::Kind::NotDownloaded || (m_problemsOnly && !row.IsProblem()))
        return;
    const int item = m_list.AddItem(CellText(row, kResult), IconIndex(row), static_cast<LPARAM>(index));
    for (int column = 1; column < kColumns; ++column)
        m_list.SetItemText(item, column, CellText(row, column));
}

void ResultList::Refill()
{
    m_list.SetRedraw(false);
    m_list.DeleteAllItems();
    for (size_t index = 0; index < m_rows.size(); ++index)
        Show(index);
    if (m_sortColumn >= 0)
        Sort();
    m_list.SetRedraw(true);
}

void ResultList::SetProblemsOnly(bool problemsOnly)
{
    if (problemsOnly == m_problemsOnly)
        return;
    m_problemsOnly = problemsOnly;
    Refill();
}

void ResultList::SortBy(int column)
{
    if (column < 0 || column >= kColumns)
        return;
    m_ascending = column == m_sortColumn ? !m_ascending : true;
    m_sortColumn = column;
    Sort();
}

void ResultList::Sort()
{
    m_list.SortItems(&ResultList::Compare, reinterpret_cast<LPARAM>(this));
    m_list.SetSortArrow(m_sortColumn, m_ascending);
}

int CALLBACK ResultList::Compare(LPARAM left, LPARAM right, LPARAM self)
{
    const ResultList& list = *reinterpret_cast<const ResultList*>(self);
    const ReportRow& a = list.m_rows[static_cast<size_t>(left)];
    const ReportRow& b = list.m_rows[static_cast<size_t>(right)];
    int order = 0;
    switch (list.m_sortColumn) {
    case kResult:
        order = IconIndex(a) - IconIndex(b);
        break;
    case kListed:
    case kNow:
        order = CompareChecksums(list.CellText(a, list.m_sortColumn), list.CellText(b, list.m_sortColumn));
        break;
    default:
        // Names as Explorer orders them: "f2" before "f10".
        order = ::StrCmpLogicalW(list.CellText(a, list.m_sortColumn), list.CellText(b, list.m_sortColumn));
        break;
    }
    if (!list.m_ascending)
        order = -order;
    // Rows that compare alike keep the report's order.
    if (order == 0)
        order = left < right ? -1 : left > right ? 1 : 0;
    return order;
}

std::vector<const ReportRow*> ResultList::SelectedRows() const
{
    std::vector<const ReportRow*> rows;
    for (int item : m_list.SelectedItems())
        rows.push_back(&m_rows[static_cast<size_t>(m_list.GetItemData(item))]);
    return rows;
}
