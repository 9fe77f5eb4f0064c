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

// A listed file's verdict.
struct FileVerdict {
    Verdict verdict = Verdict::Missing;
    uint32_t actual = 0;     // the checksum read: for Matching and Changed
    RaisedException failure; // for Unreadable: why (the open's or read's own failure)
};

// The verdict on a listed file from what its reading gave, the one rule of
// every place: read, it is compared by its checksum (0 included: what gave
// it was read); not opened because nothing is there, it is missing; else
// it is unreadable, for the reason its open or read gave.
FileVerdict VerdictOfReading(const ManifestEntry& entry, ChecksumResult result);

// A file failure as a failed call would leave it: cause, system error, path.
RaisedException FileFailure(int cause, LONG osError, const wchar_t* path);

class ReleaseFiles {
public:
    virtual ~ReleaseFiles() = default;

    // The length of the file listed as `name`; 0 when there is none.
    virtual uint64_t SizeOf(const CString& name) const = 0;
    // Checking a listed file takes two steps, one way for every count of
    // workers. First, in the manifest's order and before any reading:
    // whether the listed file `index` of the manifest is to be read, and
    // what reading it takes (`job`); false, with its `verdict`, when that
    // needs no reading (missing, a name that cannot be read).
    virtual bool Prepare(size_t index, const ManifestEntry& entry, ChecksumJob& job, FileVerdict& verdict) = 0;
    // Then, in the manifest's order, for each file that was read: its
    // verdict from what its job gave.
    virtual FileVerdict Judge(size_t index, const ManifestEntry& entry, ChecksumResult result) = 0;
    // Calls `visit` with the name of each file that `fileType` selects.
    virtual void ForEachFileOfType(int fileType, const std::function<void(const wchar_t* name)>& visit) = 0;
    // True once a verdict showed the place unfit to be checked at all (an
    // archive whose records a member's check proved wrong): no verdict from
    // that one on stands.
    virtual bool Refused() const;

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
