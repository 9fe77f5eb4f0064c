// Reading a ZIP archive's directory: the end records (ZIP64 included), the
// central directory and every member's local header, checked against each
// other and against the file's length before any member is read.
#pragma once

#include "archive/byte_source.h"
#include "archive/zip_fault.h"

#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
    std::wstring name;          // the stored name decoded (see DecodeMemberName); '/' separates
                                // folders ('\\' turned to '/')
    std::string storedName;     // the name's bytes as the directory holds them
    // Where extractors write it: the name under each reading that mainstream
    // readers give it, resolved as an extractor on Windows resolves a path
    // (see ExtractedPath); the first is `name`'s. No two alike.
    std::vector<std::wstring> paths;
    std::string unicodePath;    // the directory's Unicode Path block (0x7075) made for this name, whole;
                                // empty when there is none
    bool directory = false;     // name ends in '/'
    uint64_t size = 0;          // uncompressed length the archive records (ZIP64 extra when 0xFFFFFFFF)
    uint64_t packedSize = 0;
    uint32_t crc = 0;           // CRC-32 the archive records
    uint16_t method = 0;        // 0 stored, 8 deflate, 9 Deflate64, anything else is unsupported
    uint16_t flags = 0;         // the general-purpose flags as recorded
    bool encrypted = false;     // flag bit 0 (or 6, strong encryption)
    uint64_t headerOffset = 0;  // where the member's local header begins
    uint64_t dataOffset = 0;    // where the packed data begins (after the local header), validated
};

struct ZipDirectory {
    ZipFault fault = ZipFault::None;
    MemberFault memberFault = MemberFault::None; // for ZipFault::InconsistentMember: how
    std::wstring faultMember;                    // ... and the member's name, decoded
    std::wstring faultReading;                   // for UnsafeName: the reading that is unsafe
    uint64_t faultOffset = 0;                    // where the bytes at fault begin, when that tells
    std::vector<ZipMember> members; // in central-directory order; empty on a fault
};

// Reads the end records (ZIP64 included) and the whole central directory, and
// every local header (to find where each member's data begins, to check it
// lies inside the file, and to check that the local header and the data
// descriptor agree with the directory: an archive whose records disagree
// reads differently in different extractors, and is refused). Offsets count from the start of the source: an
// archive behind other data (a self-extractor) is read when its offsets
// count from the file's start, and refused (BytesInFront) when they count
// from its own.
// Never reads outside the source. Raises only what the source raises (and
// the platform's out-of-memory error, CMemoryException* in the programs).
ZipDirectory ReadZipDirectory(ByteSource& source);
