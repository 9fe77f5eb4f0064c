// Generation's checksums taken by several workers at once: the folder's
// selected files listed first, before the manifest is created, then read and
// checksummed together, and handed over in the listing's order. A file that
// another process holds is tried again for a while; one that still cannot be
// opened is 0, as in the dialog, and the observer hears of it
// (OnFileNotOpened). Paths reach any length the system allows, and each file
// is opened by exactly the name the listing spells.
#pragma once

#include "manifest/generate.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ParallelChecksums : public SelectedFileChecksums {
public:
    explicit ParallelChecksums(unsigned workers) : m_workers(workers) {}

    PathReach Reach() const override { return PathReach::AnyLength; }

    bool ListFirst(const CString& folder, int fileType, GenerateObserver* observer) override;
    // The files ListFirst listed, `folder` being the same.
    void ForEach(const CString& folder, int fileType, GenerateObserver* observer,
                 const std::function<void(const wchar_t* name, uint32_t checksum)>& taken) override;

private:
    unsigned m_workers;
    std::vector<std::pair<std::wstring, uint64_t>> m_files; // names and listed lengths
};
