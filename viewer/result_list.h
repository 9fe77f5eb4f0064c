// The window's list of results: one row per finding, in the report's
// order, with the columns 结果, 文件, 清单中, 现在 (CRC-32s as the list
// writes them, or a digest list's digests), 说明, an icon per verdict,
// sorting by a column (a click on its header; names in natural order) and a
// filter that hides the matching files. It keeps every row; the list view
// shows those the filter lets through. Columns are as wide as what they
// hold, the last one filling the rest; a cell cut short shows its whole text
// in a tip.
#pragma once

#include "framework/list_cell_tips.h"
#include "framework/list_control.h"
#include "report/report_rows.h"

#include <array>
#include <memory>
#include <vector>

class ResultList {
public:
    enum Column { kResult, kFile, kListed, kNow, kNote, kColumns };

    // Sets the list view up for `dpi`: its columns, icons and styles.
    void Attach(HWND list, int dpi);
    // Icons for another DPI.
    void ScaleTo(int dpi);
    HWND Handle() const { return m_list.m_hWnd; }
    // 清单中 and 现在 hold a digest list's digests (whole, in hex), an SFV
    // file's CRC-32s in eight hex digits, or a manifest's in decimal.
    void ShowChecksumsOf(ReportHeader::Format format);
    // Sizes the columns to what they hold, within the list's width.
    void FitColumns();
    // The list's width changed: the last column takes what it gains or
    // gives, the others giving way when it is narrower than they need.
    void FitToWidth();
    // The last column takes what width the others leave.
    void FillLastColumn();

    void Clear();
    void Add(std::vector<ReportRow>&& rows);
    const std::vector<ReportRow>& Rows() const { return m_rows; }

    // Shows only the rows that need attention, or all.
    void SetProblemsOnly(bool problemsOnly);
    // Orders the rows by `column`; a second click on it turns the order round.
    void SortBy(int column);

    // The rows selected, as shown top to bottom.
    std::vector<const ReportRow*> SelectedRows() const;
    void SelectAll() { m_list.SelectAll(); }
    // The row with the focus, -1 when none has it.
    int FocusedItem() const;
    // The row at `at` (screen co-ordinates), selected alone unless it is
    // selected already.
    void SelectAt(POINT at);

    // A column's text for a row, as the list shows it.
    CString CellText(const ReportRow& row, int column) const;

private:
    void Show(size_t index);
    void Refill();
    void Sort();
    static int CALLBACK Compare(LPARAM left, LPARAM right, LPARAM self);

    // The columns' widths from what they hold (m_wanted) and the list's width.
    void Distribute();
    int LeastNoteWidth() const;
    int OtherColumnsWidth() const;
    int AvailableWidth() const;
    int TextWidth(const CString& text) const;

    CListControl m_list;
    CListCellTips m_tips;
    ReportHeader::Format m_format = ReportHeader::Format::Manifest;
    std::array<int, kColumns> m_wanted{}; // each column's width for what it holds
    int m_charWidth = 7;
    int m_iconSize = 16;
    std::unique_ptr<CImageList> m_icons;
    std::vector<ReportRow> m_rows;
    bool m_problemsOnly = false;
    int m_sortColumn = -1; // -1: the report's order
    bool m_ascending = true;
};
