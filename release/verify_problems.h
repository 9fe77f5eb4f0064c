// What a verification says when it cannot check: a manifest or archive that
// cannot be used, and why a listed file is unreadable; the texts come from
// the string table.
#pragma once

#include "archive/zip_directory.h"
#include "framework/exceptions.h"
#include "manifest/manifest_reader.h"

#include <initializer_list>

// A manifest that cannot be used.
struct ManifestProblem {
    CString path;
    int line = 0;    // 0: no line is to blame
    CString reason;  // why, on its own
    CString message; // the whole text shown
};

// A malformed manifest: its first fault and the line it is on.
ManifestProblem FaultProblem(const CString& path, const ParsedManifest& manifest);
// A manifest that cannot be opened or read: the error's own text.
ManifestProblem ErrorProblem(const CString& path, CException* error);
// An archive refused whole: the fault, and for a member whose records
// disagree, the member and how.
ManifestProblem ArchiveProblem(const CString& archivePath, const ZipDirectory& directory);
// A problem told by one text of the string table, with its arguments.
ManifestProblem TextProblem(const CString& path, UINT textId, std::initializer_list<CString> arguments);

// Why a listed file could not be checked: a file error, or an archive
// member that is damaged, encrypted or packed in a way that is not read.
CString FailureText(CException* failure);
