// Where the records of a well-formed archive lie, for tests that change
// their fields: found by walking the archive as its end record describes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ZipLayout {
    size_t end = 0;                   // the end of central directory record
    size_t zip64End = std::string::npos; // the ZIP64 end record, when there is one
    size_t locator = std::string::npos;  // the ZIP64 locator, when there is one
    size_t directory = 0;             // the first central directory entry
    std::vector<size_t> entries;      // each central directory entry
    std::vector<size_t> headers;      // each entry's local header (npos where it is in a ZIP64 field)
};

ZipLayout LayoutOf(const std::string& archive);

// The index of the entry whose stored name is `name` (as stored, in bytes).
size_t EntryNamed(const std::string& archive, const ZipLayout& layout, const std::string& name);

uint16_t Get16(const std::string& bytes, size_t at);
uint32_t Get32(const std::string& bytes, size_t at);
void Put16(std::string& bytes, size_t at, uint16_t value);
void Put32(std::string& bytes, size_t at, uint32_t value);
void Put64(std::string& bytes, size_t at, uint64_t value);
