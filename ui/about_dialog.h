// CAboutDlg: the About box, opened from the main window's system menu.
#pragma once

#include "framework/dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    ~CAboutDlg() override = default;

    DECLARE_MESSAGE_MAP()
};
