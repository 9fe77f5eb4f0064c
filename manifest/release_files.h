// Where a verification finds the files a manifest lists: a folder on disk,
// or a folder inside a ZIP archive.
#pragma once

#include "framework/exceptions.h"
#include "manifest/checksum_workers.h"
#include "manifest/manifest_reader.h"

#include <cstdint>
#include <functional>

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
    // The verdict on one listed file; `actual` receives its checksum now (0
    // when there is none). For Unreadable, `failure` tells why; it stays
    // valid until the next call. `onBytes`, when set, hears now and then how
    // much of the file has been read. Raises what reading the file raises.
    virtual Verdict Check(const ManifestEntry& entry, uint32_t& actual, CException*& failure,
                          const std::function<void(uint64_t)>& onBytes) = 0;
    // Checking ahead on several workers: sets `job` to what reading the
    // listed file `index` of the manifest takes, or returns false when its
    // verdict needs no reading (Check then gives it).
    virtual bool Prepare(size_t index, const ManifestEntry& entry, ChecksumJob& job) = 0;
    // The verdict on the listed file `index`, whose job has ended without
    // failure with `crc`, as Check gives it.
    virtual Verdict Judge(size_t index, const ManifestEntry& entry, uint32_t crc, uint32_t& actual,
                          CException*& failure) = 0;
    // Calls `visit` with the name of each file that `fileType` selects.
    virtual void ForEachFileOfType(int fileType, const std::function<void(const wchar_t* name)>& visit) = 0;
};
