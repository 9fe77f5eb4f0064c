// Walking the files of one folder (not its subfolders) that a file kind
// selects, in the order the system lists them. A listing is taken to its
// end or not at all: a folder whose listing fails part way (a share that
// drops) is no more listed than one that cannot be listed.
#pragma once

#include "framework/cstring.h"
#include "framework/long_path.h"

#include <windows.h>

#include <cstdint>
#include <functional>

// The length of a listed entry, as the listing reports it.
inline uint64_t ListedSize(const WIN32_FIND_DATAW& entry)
{
    return (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// Calls `visit` with each entry of `folder` but "." and "..", in the order
// the system lists them, at any length (the folder's exact form: a folder
// reached by a name in another, FilePath::Child, is that folder). True once
// the listing has reached its end; a folder with no entry at all (a drive's
// root lists no "." or "..") is listed, empty. False when the folder cannot
// be listed or its listing fails part way, with the system's error left for
// GetLastError: the entries visited then are not all it holds.
bool ForEachFolderEntry(const FilePath& folder, const std::function<void(const WIN32_FIND_DATAW& entry)>& visit);
// The same for a folder as the user gives it, within `reach`: a folder
// whose search pattern (the folder, "\" and "*.*") `reach` does not take
// cannot be listed (ERROR_FILENAME_EXCED_RANGE).
bool ForEachFolderEntry(const CString& folder, PathReach reach,
                        const std::function<void(const WIN32_FIND_DATAW& entry)>& visit);

// Calls `visit` with each selected file of `folder`; "." and "..",
// subfolders and unselected names are passed over. False, as
// ForEachFolderEntry, when the folder cannot be listed to its end.
bool ForEachSelectedFile(const CString& folder, int fileType, PathReach reach,
                         const std::function<void(const WIN32_FIND_DATAW& file)>& visit);
// The same, raising CFileException* that names `folder` with the system's
// error when it cannot be listed to its end.
void ForEachSelectedFileOrRaise(const CString& folder, int fileType, PathReach reach,
                                const std::function<void(const WIN32_FIND_DATAW& file)>& visit);

// True for the system's errors that say nothing is at a path: no such file,
// folder, drive or share.
bool IsNothingThereError(DWORD error);
// True for those that say a folder is not there at all (nothing there, a
// file where it should be, a name no folder can have): nothing can be
// created in it either.
bool IsNoFolderError(DWORD error);
