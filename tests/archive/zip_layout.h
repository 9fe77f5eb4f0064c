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

// The general purpose flag that marks a name as UTF-8.
constexpr uint16_t kUtf8 = 0x0800;

uint16_t Get16(const std::string& bytes, size_t at);
uint32_t Get32(const std::string& bytes, size_t at);
void Put16(std::string& bytes, size_t at, uint16_t value);
void Put32(std::string& bytes, size_t at, uint32_t value);
void Put64(std::string& bytes, size_t at, uint64_t value);

// An archive written byte by byte, for what no writer makes on purpose.
struct RawMember {
    std::string name;         // as stored
    std::string data;         // the contents
    bool deflate = false;     // packed with raw deflate, else stored
    uint16_t flags = 0;       // in both records
    uint16_t madeBy = 20;     // "version made by" (host in the high byte)
    std::string extra;        // in both records, unless `localExtra` is given
    const char* localExtra = nullptr; // the local record's extra field when it differs (with `localExtraLength`)
    size_t localExtraLength = 0;
    bool descriptor = false;  // zeros in the local header, a descriptor after the data
    bool descriptorSignature = true; // ... with its signature
    std::string packedTail;   // bytes after the packed stream, counted in the packed size
    std::string after;        // bytes after the member (and its descriptor), no part of it
};

struct RawArchive {
    std::string front;        // bytes in front of the first member, counted by the offsets
    std::vector<RawMember> members;
    std::string afterDirectory; // bytes between the directory and the end records
    bool zip64 = false;       // a ZIP64 end record and locator before the end record
    std::string comment;
};

std::string BuildZip(const RawArchive& archive);

// Raw deflate of `data`.
std::string Deflated(const std::string& data);

// An extra-field block.
std::string ExtraBlockOf(uint16_t id, const std::string& data);
// A version-1 Unicode Path block naming `utf8Name` for the `stored` bytes.
std::string UnicodePathBlock(const std::string& utf8Name, const std::string& stored);
