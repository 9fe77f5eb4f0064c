// A static control's text in a colour of its own, on the dialog's face: the
// answer to WM_CTLCOLORSTATIC for it.
#pragma once

#include <windows.h>

// Sets the text colour on the control's device context (the message's
// WPARAM) and returns the brush the message returns.
inline LRESULT AfxColouredStaticText(WPARAM dc, COLORREF colour)
{
    const HDC context = reinterpret_cast<HDC>(dc);
    ::SetTextColor(context, colour);
    ::SetBkColor(context, ::GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
}
