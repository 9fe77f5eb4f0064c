// Putting a finished file in place of another in one step, and taking away
// a file left unfinished.
#pragma once

#include "framework/exceptions.h"

#include <cstddef>

// Moves the file `from` to `to`, replacing a file there, and returns when
// the move is on the disk (MoveFileExW, MOVEFILE_REPLACE_EXISTING and
// MOVEFILE_WRITE_THROUGH). Raises CFileException* naming `to` when the
// system refuses.
void AfxReplaceFile(const wchar_t* from, const wchar_t* to);
// Deletes `path`; false when the system refuses.
bool AfxRemoveFile(const wchar_t* path);

// Writes `count` bytes to a new file beside `target` (named after it and
// this process, never a file that is there already), puts them on the disk
// and only then moves that file over `target`: after a power loss `target`
// is the old file or the new one, whole. Raises CFileException* naming the
// file that failed; the new file is removed then and `target` is as it was.
void AfxWriteFileInPlace(const wchar_t* target, const void* bytes, size_t count);
