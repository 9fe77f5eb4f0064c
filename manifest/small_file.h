// A list file (a manifest, an SFV file) read whole into memory: such a file
// is small, and its reader wants every byte at once.
#pragma once

#include "framework/cstring.h"
#include "framework/exceptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>

enum class SmallFileRead {
    Read,     // the file's bytes were handed over
    Unopened, // the cause and path are in `openError`
    TooLarge, // the file holds `limit` bytes or more: nothing was read
};

// Opens `path` (of any length the system allows, named as given in the
// errors) for reading, letting others read it too, reads it whole and
// hands its bytes to `take` (fewer than its length when it shrank
// meanwhile). Raises CFileException* when it cannot be read and
// CMemoryException* when no block for its contents can be had.
SmallFileRead ReadSmallFile(const CString& path, uint64_t limit, CFileException& openError,
                            const std::function<void(const unsigned char* bytes, size_t count)>& take);
