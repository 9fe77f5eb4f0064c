// AfxMessageBox: the program's message boxes, owned by the main window and
// captioned with the application title.
#pragma once

#include <windows.h>

// A type without icon bits gets the exclamation icon. Returns the button pressed.
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK);
// The same with a text of the string table.
int AfxMessageBox(UINT textId, UINT type = MB_OK);
