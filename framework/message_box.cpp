#include "framework/message_box.h"

#include "framework/app.h"

int AfxMessageBox(const wchar_t* text, UINT type)
{
    return AfxGetApp()->DoMessageBox(text, type);
}

int AfxMessageBox(UINT textId, UINT type)
{
    CString text;
    text.LoadString(textId);
    return AfxMessageBox(text, type);
}
