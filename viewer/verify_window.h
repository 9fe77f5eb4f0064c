// CVerifyWindow: filecrcw.exe's one window. Empty, it asks for a release
// (a folder, a file, or one dropped onto it); given one, it checks it on a
// thread of its own and shows the list's signature, each file's verdict as
// it comes, the progress, then the summary and the verdict; a list signed
// by a key not trusted offers to trust that key. It can stop a check, filter
// and sort the list, and copy or save the report; F5 checks again, and a
// row's shortcut menu copies it or its name or opens its folder.
#pragma once

#include "framework/anchor_layout.h"
#include "framework/dialog.h"
#include "framework/dialog_shortcut.h"
#include "framework/gdi_font.h"
#include "viewer/background_check.h"
#include "viewer/one_file_view.h"
#include "viewer/result_list.h"
#include "viewer/window_report.h"

#include <memory>
#include <optional>
#include <string>

class CVerifyWindow : public CDialog {
public:
    // Checks `path` at once when it is not empty; with `digest`, shows it as
    // one file compared with that hash.
    // `oneFile`: shows it as one file, whatever it is.
    CVerifyWindow(const CString& path, std::optional<int> fileType, std::optional<CString> digest = std::nullopt,
                  bool oneFile = false);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnOpenFolder();
    void OnOpenFile();
    void OnProblemsOnly();
    void OnCopyReport();
    void OnSaveReport();
    void OnStop();
    void OnCheckAgain();
    void OnTrustKey();
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM);
    LRESULT OnDropFiles(WPARAM, LPARAM);
    LRESULT OnNotify(WPARAM, LPARAM);
    LRESULT OnCtlColorStatic(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnNews(WPARAM, LPARAM);
    LRESULT OnContextMenu(WPARAM, LPARAM);
    LRESULT OnDpiChanged(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    enum class State { Empty, Checking, Done };

    // Checks the release at `path`; when a check runs, once it has stopped.
    void Check(const CString& path, std::optional<int> fileType);
    void Finish(BackgroundCheck::News& news);
    void ShowProgress();
    void ShowHeader();
    // The list's signature line, coloured by its verdict, and the button
    // that trusts the key that made it where it was refused for its key.
    void ShowSignature();
    bool KeyNotTrusted() const;
    // A key file the user chooses, read into `bytes` when it holds the key
    // that made the list's signature; false, having said why, when not.
    bool ChooseSigningKey(std::string& bytes);
    void SetState(State state);
    void SetText(int id, const CString& text) { GetDlgItem(id).SetWindowText(text); }
    void CopySelectedRows();
    void CopySelectedNames();
    void OpenFolderOf(const ReportRow& row) const;
    // The controls' fonts for the window's DPI.
    void ScaleFonts();
    // Shows the one-file view in the list's place, or the list again.
    void ShowOneFileView(bool shown);

    CString m_startPath;
    std::optional<int> m_startType;
    std::optional<CString> m_startDigest;
    bool m_startOneFile;
    COneFileView m_oneFile;
    std::unique_ptr<BackgroundCheck> m_check;
    ResultList m_results;
    CAnchorLayout m_layout;
    SIZE m_minimum{0, 0}; // at m_notedDpi
    int m_notedDpi = 96;  // the DPI the window was made for
    int m_dpi = 96;
    LOGFONTW m_baseFont{};
    CGdiFont m_font; // the dialog's font at another DPI than it was made for
    CGdiFont m_verdictFont;
    CDialogShortcut m_checkAgainKey;
    COLORREF m_verdictColour = 0;
    COLORREF m_signatureColour = 0;
    HICON m_icon = nullptr;

    State m_state = State::Empty;
    CString m_path;
    std::optional<int> m_newFilesType;
    bool m_typeGiven = false;
    std::optional<int> m_fileType; // as the check was asked for
    FinishedCheck m_finished;
    // A check asked for while another was stopping.
    std::optional<std::pair<CString, std::optional<int>>> m_next;
    bool m_closeWhenStopped = false;
};
