// CQuillfenApp: the application object. It runs the main dialog and ends.
#pragma once

#include "framework/app.h"

class CQuillfenApp : public CWinAppEx {
public:
    CQuillfenApp();
    ~CQuillfenApp() override = default;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
