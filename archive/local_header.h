// A member's local header held against its directory entry: streaming
// readers trust the one, Explorer and 7-Zip the other, so they must agree.
#pragma once

#include "archive/zip_directory.h"

// Compares the whole local header at `header` (its fixed part, name and
// extra field, as its lengths give them) with the directory's `member`: the
// name's bytes, the flags that change what the bytes mean (encryption, data
// descriptor, UTF-8 name), the method, and the CRC-32 and both sizes (their
// ZIP64 values where a field holds the marker). Where the member announces
// a data descriptor, the header may hold zeros in their place. Its extra
// field must be well formed, hold no id twice, and hold the directory's
// Unicode Path block made for the name, or none when the directory has none.
MemberFault CompareLocalHeader(const unsigned char* header, const ZipMember& member);
