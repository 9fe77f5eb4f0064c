// Text put on the clipboard for other programs to paste.
#pragma once

#include "framework/cstring.h"

// Replaces the clipboard's content with `text` (CF_UNICODETEXT); false when
// the clipboard could not be had.
bool AfxCopyToClipboard(HWND owner, const CString& text);
// The clipboard's text (CF_UNICODETEXT) in `text`; false when it holds none
// or could not be had.
bool AfxReadClipboardText(HWND owner, CString& text);
