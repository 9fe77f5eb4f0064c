#include "viewer/result_list.h"

#include "framework/message_text.h"
#include "release/digest_texts.h"
#include "report/report_text.h"
#include "res/resource.h"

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
// Widths in the list's average character widths; a digest list's digests
// take wider columns for 清单中 and 现在, the beginning of each in sight.
const int kColumnChars[] = {8, 28, 11, 11, 32};
const int kDigestChars = 24;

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

} // namespace

void ResultList::Attach(HWND list)
{
    m_list = CListControl(list);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
    const int iconSize = ::GetSystemMetrics(SM_CXSMICON);
    m_icons = std::make_unique<CImageList>(iconSize, iconSize);
    for (UINT id : kIcons) {
        const LoadedIcon icon(id, iconSize);
        m_icons->Add(icon.Get());
    }
    m_list.SetSmallImages(m_icons->Handle());
    m_charWidth = AverageCharWidth(list);
    for (int column = 0; column < kColumns; ++column)
        m_list.AddColumn(FormatText(kColumnTitles[column]), kColumnChars[column] * m_charWidth,
                         column == kListed || column == kNow ? LVCFMT_RIGHT : LVCFMT_LEFT);
}

void ResultList::ShowDigests(bool digests)
{
    for (int column : {kListed, kNow})
        m_list.SetColumn(column, (digests ? kDigestChars : kColumnChars[column]) * m_charWidth,
                         digests ? LVCFMT_LEFT : LVCFMT_RIGHT);
}

CString ResultList::CellText(const ReportRow& row, int column)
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
        return row.kind == ReportRow::Kind::Entry ? NumberText(row.expected) : CString();
    case kNow:
        if (!row.HasActual())
            return CString();
        if (row.expectedDigest)
            return row.actualDigest ? DigestHex(*row.actualDigest) : CString();
        return NumberText(row.actual);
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
}

void ResultList::Add(std::vector<ReportRow>&& rows)
{
    m_list.SetRedraw(false);
    for (ReportRow& row : rows) {
        m_rows.push_back(std::move(row));
        Show(m_rows.size() - 1);
    }
    if (m_sortColumn >= 0)
        Sort();
    m_list.SetRedraw(true);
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
        order = CompareChecksums(CellText(a, list.m_sortColumn), CellText(b, list.m_sortColumn));
        break;
    default:
        order = ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, CellText(a, list.m_sortColumn), -1,
                                 CellText(b, list.m_sortColumn), -1) - CSTR_EQUAL;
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
