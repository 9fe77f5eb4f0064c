// CQuillfenDlg: the main window. The user types a version text, picks the
// kind of file and names a folder; Generate writes the folder's manifest.
#pragma once

#include "framework/dialog.h"
#include "manifest/generate.h"

class CQuillfenDlg : public CDialog {
public:
    CQuillfenDlg();
    ~CQuillfenDlg() override = default;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnGenerate();
    void OnBrowse();

    DECLARE_MESSAGE_MAP()

private:
    void AddAboutMenuEntry();
    void ReportOutcome(GenerateOutcome outcome);

    HICON m_hIcon;
    CString m_strFolder;
    int m_nFileType;
};
