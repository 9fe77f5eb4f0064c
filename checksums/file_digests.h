// One file's size, CRC-32 and digests (MD5, SHA-1, SHA-256, SHA-384,
// SHA-512), all taken in one read of it: what the verifying window shows of
// a file that is no release, for its reader to compare with a published hash.
#pragma once

#include "formats/digest_algorithm.h"
#include "framework/cstring.h"

#include <array>
#include <cstdint>
#include <functional>

constexpr size_t kFileDigestCount = 5;

struct FileDigests {
    uint64_t size = 0;
    uint32_t crc = 0;
    std::array<digests::Digest, kFileDigestCount> digests; // in digests::Algorithm's order
};

// Reads the file at `path` once, in 4 MiB pieces, hashing each piece on two
// threads at once (the CRC-32 and the smaller digests on this one, SHA-384
// and SHA-512 beside it). `progress` hears the bytes read so far, and the
// file's size first; `stopping` is asked between pieces. False when it
// stopped. The file is shared with readers only, so that nothing writes it
// while it is read. Raises CFileException* when it cannot be opened or read.
bool ReadFileDigests(const CString& path, FileDigests& result,
                     const std::function<void(uint64_t done, uint64_t total)>& progress,
                     const std::function<bool()>& stopping);
