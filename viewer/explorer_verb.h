// The verbs in Explorer's menu, for the current user only (under
// HKEY_CURRENT_USER\Software\Classes, no administrator): "用 Quillfen 校验"
// on folders, on .zip, .sfv, .sha256, .sha512, .sha1 and .md5 files and on
// files named SHA256SUMS, SHA512SUMS, MD5SUMS, checksums.txt or filecrc.txt
// (the "*" class with an AppliesTo condition), each starting this program
// on the item; "计算校验值" on every file, starting it on the file alone
// (--one-file), to compare with a published hash.
#pragma once

#include "framework/cstring.h"

// Adds the verbs (again: the keys are the same each time), naming
// `program`, the full path of filecrcw.exe; on failure `failure` says
// which key and why.
bool RegisterExplorerVerb(const CString& program, CString& failure);
// Removes exactly what RegisterExplorerVerb added.
bool UnregisterExplorerVerb(CString& failure);
// The command line a verb runs: "PROGRAM" OPTIONS"%1".
CString ExplorerVerbCommand(const CString& program, const wchar_t* options = L"");
