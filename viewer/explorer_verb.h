// The verb "用 Quillfen 校验" in Explorer's menu, for the current user only
// (under HKEY_CURRENT_USER\Software\Classes, no administrator): on folders,
// on .zip files and on .sfv files, each starting this program on the item.
#pragma once

#include "framework/cstring.h"

// Where the verb's key lies under HKEY_CURRENT_USER, for each kind of item.
extern const wchar_t* const kExplorerVerbKeys[3];

// Adds the verb (again: the keys are the same each time), naming
// `program`, the full path of filecrcw.exe; on failure `failure` says
// which key and why.
bool RegisterExplorerVerb(const CString& program, CString& failure);
// Removes exactly what RegisterExplorerVerb added.
bool UnregisterExplorerVerb(CString& failure);
// The command line the verb runs: "PROGRAM" "%1".
CString ExplorerVerbCommand(const CString& program);
