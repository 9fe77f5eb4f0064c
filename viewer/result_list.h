// The window's list of results: one row per finding, in the report's
// order, with the columns 结果, 文件, 清单中, 现在 (CRC-32s, or a digest
// list's digests), 说明, an icon per verdict, sorting by a column (a click
// on its header) and a filter that hides the matching files. It keeps every
// row; the list view shows those the filter lets through.
#pragma once

#include "framework/list_control.h"
#include "report/report_rows.h"

#include <memory>
#include <vector>

class ResultList {
public:
    enum Column { kResult, kFile, kListed, kNow, kNote, kColumns };

    // Sets the list view up: its columns, icons and styles.
    void Attach(HWND list);
    HWND Handle() const { return m_list.m_hWnd; }
    // 清单中 and 现在 hold a digest list's digests (whole, in hex), or
    // CRC-32s in decimal.
    void ShowDigests(bool digests);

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

    // A column's text for a row, as the list shows it.
    static CString CellText(const ReportRow& row, int column);

private:
    void Show(size_t index);
    void Refill();
    void Sort();
    static int CALLBACK Compare(LPARAM left, LPARAM right, LPARAM self);

    CListControl m_list;
    int m_charWidth = 7;
    std::unique_ptr<CImageList> m_icons;
    std::vector<ReportRow> m_rows;
    bool m_problemsOnly = false;
    int m_sortColumn = -1; // -1: the report's order
    bool m_ascending = true;
};
