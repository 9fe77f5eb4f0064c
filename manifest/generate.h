// Writing the checksum manifest "filecrc.txt" for one folder.
#pragma once

#include "framework/cstring.h"

enum class GenerateOutcome {
    Succeeded,        // manifest written in full and closed
    VersionMissing,   // empty version text (checked first)
    FolderMissing,    // version given, folder text empty
    OutputNotCreated, // "filecrc.txt" cannot be created in the folder
};

// Checks the texts, creates `folder`\filecrc.txt and writes the version line,
// one entry line per selected file of the folder (not its subfolders), in
// the order the system lists them, and the folder line. Input/output
// failures and memory exhaustion leave as CFileException* and
// CMemoryException*; the manifest then keeps what was written before.
GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType);
