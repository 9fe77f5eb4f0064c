// Where a verification finds the files a manifest lists: a folder on disk,
// or a folder inside a ZIP archive.
#pragma once

#include "framework/exceptions.h"
#include "checksums/checksum_workers.h"
#include "formats/digest_algorithm.h"
#include "manifest/manifest_reader.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum class Verdict {
    Matching,   // the checksum is the listed one
    Changed,    // the file is there with another checksum
    Missing,    // no file of that name
    Unreadable, // there, but it cannot be opened or read
};

class ReleaseFiles {
public:
    virtual ~ReleaseFiles() = default;

    // The length of the file listed as `name`; 0 when there is none.
    virtual uint64_t SizeOf(const CString& name) const = 0;
    // Checking a listed file takes two steps, one way for every count of
    // workers. First, in the manifest's order and before any reading:
    // whether the listed file `index` of the manifest is to be read, and
    // what reading it takes (`job`); false when its verdict needs no reading.
    virtual bool Prepare(size_t index, const ManifestEntry& entry, ChecksumJob& job) = 0;
    // Then, in the manifest's order, the verdict on the listed file `index`:
    // `crc` is what its job gave (it ended without failure), or null when
    // Prepare said it needs no reading. `actual` receives its checksum now
    // (0 when there is none); for Unreadable, `failure` tells why and stays
    // valid until the next call.
    virtual Verdict Judge(size_t index, const ManifestEntry& entry, const uint32_t* crc, uint32_t& actual,
                          CException*& failure) = 0;
    // Calls `visit` with the name of each file that `fileType` selects.
    virtual void ForEachFileOfType(int fileType, const std::function<void(const wchar_t* name)>& visit) = 0;

    // Digests beside the CRC-32, from the same reading of each listed file:
    // before the verification, the algorithm each is hashed with too, by
    // the manifest's index (none: not hashed). A digest list sets the ones
    // it expects, whose digests then decide Matching and Changed; an export
    // asks for its one algorithm.
    void WantDigests(std::vector<std::optional<digests::Algorithm>> wanted);
    void ExpectDigests(std::vector<digests::Digest> expected);
    std::optional<digests::Algorithm> DigestWanted(size_t index) const;
    const digests::Digest* DigestExpected(size_t index) const;
    // What a listed file's reading gave: its digest (none when it was not
    // read whole and intact). Each index from one thread at a time.
    void KeepDigest(size_t index, const digests::Digest& digest);
    const digests::Digest* DigestFound(size_t index) const;

private:
    std::vector<std::optional<digests::Algorithm>> m_digestsWanted;
    std::vector<digests::Digest> m_digestsExpected;
    std::vector<std::optional<digests::Digest>> m_digestsFound;
};
