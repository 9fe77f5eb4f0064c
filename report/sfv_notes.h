// What a verification through an SFV file tells beside its entries: the
// lines that are no entry and the names found only without their padding,
// handed out in the file's line order between the entries' verdicts.
#pragma once

#include "release/sfv_manifest.h"

#include <functional>

class SfvNotes {
public:
    using BadLineVisit = std::function<void(const sfv::BadLine&)>;
    using PaddedVisit = std::function<void(const SfvPaddedName&)>;

    void Start(const SfvManifest& list);
    bool Started() const { return m_list != nullptr; }

    // Hands out the notes on the lines before the next entry and on its
    // own line, and returns that entry's line (0 when there is none).
    int BeforeEntry(const BadLineVisit& badLine, const PaddedVisit& padded);
    // Hands out the notes not handed out yet.
    void Rest(const BadLineVisit& badLine, const PaddedVisit& padded);

private:
    void UpTo(int line, const BadLineVisit& badLine, const PaddedVisit& padded);

    const SfvManifest* m_list = nullptr;
    size_t m_entry = 0;
    size_t m_badLine = 0;
    size_t m_padded = 0;
};
