// Opening a file for its checksum when another program may hold it for a
// moment: a build step still closing its output, a virus scanner or the
// search indexer reading it.
#pragma once

#include "framework/file.h"

#include <functional>

// Opens `path` with `flags` (GetFileCrc's: for reading, shared with no one). An
// open that fails because another process holds the file (a sharing or a
// lock violation) is tried again after growing waits, 15 ms doubling to
// 1 s, about 2 s in all; any other failure ends at once. `stopping`, when
// set, is asked between waits and cuts them short. False when the file could
// not be opened, with `openError` as the last try left it.
bool OpenForChecksum(CFile& file, const FilePath& path, UINT flags, CFileException& openError,
                     const std::function<bool()>& stopping = {});
