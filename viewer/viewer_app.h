// CViewerApp: filecrcw.exe, the window that verifies a release for the
// people who receive it; also adds or removes its verb in Explorer's menu.
#pragma once

#include "framework/app.h"

class CViewerApp : public CWinAppEx {
public:
    BOOL InitInstance() override;
};
