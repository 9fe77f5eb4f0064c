// Mutations of ZIP archives: from real archives to inputs that probe every
// check of the reader: bytes and bits, splices of two archives, and the
// fields of its records set to edge values.
#pragma once

#include "campaign.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class ArchiveMutator : public InputMutator {
public:
    ArchiveMutator(std::vector<std::string> seeds, uint64_t seed);

    // A seed or an earlier input, changed in one to four ways.
    std::string Next() override;
    void Keep(const std::string& input) override;

private:
    size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(m_random() % bound); }
    const std::string& AnySeed() { return m_seeds[Below(m_seeds.size())]; }
    const std::string& AnyBase() { return m_kept.empty() || Below(2) == 0 ? AnySeed() : m_kept[Below(m_kept.size())]; }
    void MutateOnce(std::string& input);
    // A value at or past an edge for a field of `width` bytes of `input`.
    uint64_t EdgeValue(const std::string& input, size_t width);
    void SetRecordField(std::string& input);
    void SetZip64Value(std::string& input);
    void WidenToZip64(std::string& input);

    std::vector<std::string> m_seeds;
    std::vector<std::string> m_kept;
    std::mt19937_64 m_random;
};
