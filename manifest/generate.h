// Writing the checksum manifest "filecrc.txt" for one folder.
#pragma once

#include "framework/cstring.h"
#include "framework/long_path.h"

#include <cstdint>
#include <functional>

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
    // Where the selected files are listed before any is read: how many, and
    // their listed bytes.
    virtual void OnFilesListed(uint64_t /*files*/, uint64_t /*bytes*/) {}
    // The file's contents are about to be read; `size` is its listed length.
    virtual void OnFileStarted(const wchar_t* name, uint64_t size) = 0;
    // Its entry line is written.
    virtual void OnEntryWritten(const wchar_t* name, uint32_t checksum) = 0;
    // Now and then, where several files are read at once: the bytes of all
    // files read so far.
    virtual void OnBytesRead(uint64_t /*bytes*/) {}
    // Its entry line, with the checksum 0, is written, but the file could not
    // be opened (even after waiting for another program to let go of it,
    // where the checksums say so); `osError` is the system's error code.
    virtual void OnFileNotOpened(const wchar_t* /*name*/, LONG /*osError*/) {}
};

// How generation takes the checksums of the selected files.
class SelectedFileChecksums {
public:
    virtual ~SelectedFileChecksums() = default;
    // How long the paths of the files these checksums read may be.
    // Generation creates the manifest within the same reach, so that a
    // folder is reached whole or not at all.
    virtual PathReach Reach() const = 0;
    // Called before the manifest is created. Checksums that take the files
    // from one listing made beforehand list the folder here, so that a
    // folder that cannot be listed to its end leaves an existing manifest as
    // it was: they raise CFileException* naming the folder and the system's
    // error then, and return false where the folder is not there at all
    // (the manifest cannot be created in it). Those that list as they read
    // (the dialog's way) list nothing here.
    virtual bool ListFirst(const CString& /*folder*/, int /*fileType*/, GenerateObserver* /*observer*/) { return true; }
    // Calls `observer` (when set) and then `taken` for each selected file of
    // `folder`, in the order the system lists them. What reading a file
    // raises leaves after the files before it were taken, and no later one;
    // so does CFileException* naming the folder and the system's error, when
    // it cannot be listed to its end.
    virtual void ForEach(const CString& folder, int fileType, GenerateObserver* observer,
                         const std::function<void(const wchar_t* name, uint32_t checksum)>& taken) = 0;
};

// Checks the texts, creates `folder`\filecrc.txt and writes the version line,
// one entry line per selected file of the folder (not its subfolders), in
// the order the system lists them, and the folder line. Input/output
// failures and memory exhaustion leave as CFileException* and
// CMemoryException*; the manifest then keeps what was written before. A
// folder that cannot be listed, or whose listing fails part way, is such a
// failure (named by the folder), never a manifest that lists nothing.
GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType);
// The same, telling `observer` of each file.
GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType, GenerateObserver& observer);
// The same, with the checksums taken by `checksums` rather than one file
// after the other, each read whole; the manifest's path reaches as far as
// they do.
GenerateOutcome GenerateCrcFile(const CString& folder, const CString& version, int fileType, GenerateObserver& observer,
                                SelectedFileChecksums& checksums);
