// Text put on the clipboard for other programs to paste.
#pragma once

#include "framework/cstring.h"

// Replaces the clipboard's content with `text` (CF_UNICODETEXT); false when
// the clipboard could not be had.
bool AfxCopyToClipboard(HWND owner, const CString& text);
