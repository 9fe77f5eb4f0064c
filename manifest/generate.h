// Writing the checksum manifest "filecrc.txt" for one folder.
#pragma once

#include "framework/cstring.h"

#include <cstdint>

enum class GenerateOutcome {
    Succeeded,        // manifest written in full and closed
    VersionMissing,   // empty version text (checked first)
    FolderMissing,    // version given, folder text empty
    OutputNotCreated, // "filecrc.txt" cannot be created in the folder
};

// Told of each selected file as generation goes, for a progress display or
// a report of what was written.
class GenerateObserver {
public:
    virtual ~GenerateObserver() = default;
    // The file's contents are about to be read; `size` is its listed length.
    virtual void OnFileStarted(const wchar_t* name, uint64_t size) = 0;
    // Its entry line is written.
    virtual void OnEntryWritten(const wchar_t* name, uint32_t checksum) = 0;
};

// Checks the texts, creates `folder`\filecrc.txt and writes the version line,
// one entry line per selected file of the folder (not its subfolders), in
// the order the system lists them, and the folder line. Input/output
// failures and memory exhaustion leave as CFileException* and
// CMemoryException*; the manifest then keeps what was written before.
GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType);
// The same, telling `observer` of each file.
GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType, GenerateObserver& observer);
