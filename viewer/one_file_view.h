// COneFileView: the verifying window's view of one file that is no release
// (a download and the hash its page publishes): its path and size, its
// CRC-32, MD5, SHA-1, SHA-256, SHA-384 and SHA-512 from one read (with
// progress and stop), each with a copy button, and a field for the
// published hash, compared as soon as it is there: 一致 or 不一致 in large
// coloured text, the row of its algorithm marked. A child dialog that takes
// the place of the window's list.
#pragma once

#include "framework/anchor_layout.h"
#include "framework/dialog.h"
#include "framework/gdi_font.h"
#include "release/file_shown.h"
#include "viewer/file_digest_reading.h"

#include <memory>
#include <optional>

class COneFileView : public CDialog {
public:
    COneFileView();

    // Creates the view, hidden, as the child IDC_ONE_FILE_VIEW of `parent`,
    // over the parent's client rectangle `place`.
    bool Create(HWND parent, const RECT& place);
    // Shows `path`, described as `shown` says, and reads its digests; the
    // hash compared is `given` when there is one, else the clipboard's
    // when it holds one.
    void Show(const CString& path, FileShown shown, const std::optional<CString>& given);
    // Stops reading; the view is about to be hidden or closed.
    void StopReading()
    {
        if (m_reading)
            m_reading->RequestStop();
    }
    bool Reading() const { return m_reading && m_reading->Running(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void OnStop();
    void OnGivenChanged();
    template <int row>
    void OnCopy()
    {
        CopyRow(row);
    }
    LRESULT OnSize(WPARAM, LPARAM);
    LRESULT OnCtlColorStatic(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM, LPARAM);
    LRESULT OnRead(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void ShowProgress();
    void ShowValues();
    void Compare();
    void CopyRow(int row);
    void SetText(int id, const CString& text) { GetDlgItem(id).SetWindowText(text); }

    std::unique_ptr<FileDigestReading> m_reading;
    unsigned m_readingNumber = 0;
    CString m_path;
    std::optional<FileDigests> m_digests;
    bool m_stopped = false;
    CAnchorLayout m_layout;
    CGdiFont m_verdictFont;
    COLORREF m_verdictColour = 0;
    int m_markedRow = -1;
};
