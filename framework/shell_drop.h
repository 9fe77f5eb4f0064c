// The files and folders dropped onto a window (WM_DROPFILES), read and let
// go of: the drop's handle is released with the object.
#pragma once

#include "framework/cstring.h"

#include <shellapi.h>

#include <vector>

class CDroppedFiles {
public:
    explicit CDroppedFiles(HDROP drop) : m_drop(drop) {}
    ~CDroppedFiles() { ::DragFinish(m_drop); }
    CDroppedFiles(const CDroppedFiles&) = delete;
    CDroppedFiles& operator=(const CDroppedFiles&) = delete;

    // Every path dropped, in the drop's order.
    std::vector<CString> Paths() const;

private:
    HDROP m_drop;
};
