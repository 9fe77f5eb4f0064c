// Finding the central directory from the records at an archive's end: the
// end-of-central-directory record (found from the file's end, past the
// comment), and, where a ZIP64 locator stands before it, the ZIP64 end record.
#pragma once

#include "archive/source_window.h"
#include "archive/zip_fault.h"

#include <cstdint>

struct DirectoryPlace {
    ZipFault fault = ZipFault::None;
    uint64_t offset = 0;   // where the central directory begins
    uint64_t size = 0;     // its length in bytes
    uint64_t count = 0;    // the entries the end records say it holds
    uint64_t gap = 0;      // the bytes between its end and the end records
    uint64_t faultOffset = 0; // for EndRecordInComment and Zip64EndApart: where
};

// The directory's place as the end records give it, checked: one disk only,
// the ZIP64 record agreeing with the end record, the directory inside the
// file before the end records, and a count that its size can hold. Zero
// bytes after the end record and its comment (a writer's padding to whole
// blocks) are no data; anything else there is. Readers search for the end
// record differently (the last signature, the last whose comment fits, the
// last whose comment reaches the end), so its signature must not appear
// again after its start; and the ZIP64 end record must be the 56 bytes right
// before its locator (Python reads it there, others where the locator says).
DirectoryPlace FindDirectory(SourceWindow& window, uint64_t fileSize);
