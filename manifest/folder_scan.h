// Walking the files of one folder (not its subfolders) that a file kind
// selects, in the order the system lists them.
#pragma once

#include "framework/cstring.h"

#include <windows.h>

#include <cstdint>
#include <functional>

// The length of a listed entry, as the listing reports it.
inline uint64_t ListedSize(const WIN32_FIND_DATAW& entry)
{
    return (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

// Calls `visit` with each entry of `folder` but "." and "..", in the order
// the system lists them. False when the folder cannot be listed, with the
// system's error left for GetLastError.
bool ForEachFolderEntry(const CString& folder, const std::function<void(const WIN32_FIND_DATAW& entry)>& visit);

// Calls `visit` with each selected file of `folder`; "." and "..",
// subfolders and unselected names are passed over. A folder that cannot be
// listed yields no files.
void ForEachSelectedFile(const CString& folder, int fileType, const std::function<void(const WIN32_FIND_DATAW& file)>& visit);
