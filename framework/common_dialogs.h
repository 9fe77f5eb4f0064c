// The system's common dialogs, as the framework offers them: a file to
// open, a file to save (with the type chosen), a folder from the shell's
// folder browser. Each returns false when the user cancels.
#pragma once

#include "framework/cstring.h"

// `filter`: pairs of a description and a pattern, each ended by a zero, the
// whole ended by a second zero ("ZIP (*.zip)\0*.zip\0\0").
bool AfxChooseFileToOpen(HWND owner, const wchar_t* filter, CString& path);
// `filterIndex`: the type chosen (1 for the first), in and out; the
// extension of that type is added to a name typed without one.
bool AfxChooseFileToSave(HWND owner, const wchar_t* filter, const wchar_t* defaultExtension, CString& path,
                         int& filterIndex);
// The shell's folder browser, titled `title`; a folder of the file system.
bool AfxChooseFolder(HWND owner, const wchar_t* title, CString& folder);
