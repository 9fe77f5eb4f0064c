// Walking the files of one folder (not its subfolders) that a file kind
// selects, in the order the system lists them.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

#include <functional>

// Calls `visit` with each entry of `folder` but "." and "..", in the order
// the system lists them. False when the folder cannot be listed.
bool ForEachFolderEntry(const CString& folder, const std::function<void(const WIN32_FIND_DATAW& entry)>& visit);

// Calls `visit` with the name of each selected file of `folder`; "." and
// "..", subfolders and unselected names are passed over. A folder that
// cannot be listed yields no names.
void ForEachSelectedFile(const CString& folder, int fileType, const std::function<void(const wchar_t* name)>& visit);
