// Checking one member: its contents taken out (copied or inflated) through
// fixed buffers and their CRC-32 and length compared with the recorded ones.
#pragma once

#include "archive/byte_source.h"
#include "archive/zip_directory.h"

#include <cstdint>
#include <functional>

enum class MemberState {
    Intact,            // inflated bytes give the recorded CRC-32 and length
    Damaged,           // they do not: CRC or length differs, the deflate stream is corrupt, or it
                       // would produce more than the recorded length (stopped there, never followed)
    Encrypted,
    UnsupportedMethod, // neither stored (0), deflate (8) nor Deflate64 (9)
};

// What is wrong with a damaged member.
enum class DamageKind {
    None,       // not damaged
    CrcDiffers, // the contents have the recorded length but another CRC-32
    TooShort,   // the contents end before the recorded length
    TooLong,    // the contents go on past the recorded length (stopped at its end)
    BadData,    // the deflate or Deflate64 stream is corrupt or cut short, or the packed data does not lie
                // inside the source
    EndsEarly,  // the stream ends before its packed data does: the bytes after it are no part of any record,
                // and a streaming reader goes on to read them as the next one (the archive is refused)
};

struct MemberCheck {
    MemberState state = MemberState::Intact;
    DamageKind damage = DamageKind::None;
    uint32_t crc = 0;    // CRC-32 of the member's contents as inflated (valid for Intact; for Damaged
                         // what was computed of what came out, for the record)
    uint64_t length = 0; // the count of bytes that came out and were checked (never more than the
                         // recorded length)
    uint64_t packedUsed = 0; // for EndsEarly: the packed bytes the stream took
};

// Inflates (or copies, for stored) the member's data (deflate through zlib,
// Deflate64 through our own decoder) through fixed buffers (never the whole
// member in memory: about 1.3 MiB whatever its size) and takes the CRC-32
// of the output (Crc32Update). `onBytes`, when set, is called now and then
// with the count of uncompressed bytes produced so far. Raises what the
// source raises, and the platform's out-of-memory error (CMemoryException*
// in the programs) when the buffers cannot be had.
// The member's contents as they come out, piece by piece, never past the
// recorded length.
using ContentsSink = std::function<void(const unsigned char* bytes, size_t count)>;
// `sink`, when set, is handed the contents too (as ReadMember hands them).
MemberCheck CheckMember(ByteSource& source, const ZipMember& member, const std::function<void(uint64_t)>& onBytes = {},
                        const ContentsSink& sink = {});

// Checks the member as CheckMember does and hands its contents to `sink`.
MemberCheck ReadMember(ByteSource& source, const ZipMember& member, const ContentsSink& sink);
