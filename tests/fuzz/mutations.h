// Mutations of manifests: from real manifests and refused ones to inputs
// that probe every rule of the reader.
#pragma once

#include "campaign.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class ManifestMutator : public InputMutator {
public:
    ManifestMutator(std::vector<std::string> seeds, uint64_t seed);

    // The next input: a seed or an earlier input, changed in one to four ways.
    std::string Next() override;
    // Offers an input as a base for later ones.
    void Keep(const std::string& input) override;

private:
    size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(m_random() % bound); }
    const std::string& AnySeed() { return m_seeds[Below(m_seeds.size())]; }
    // A byte offset of a UTF-16 code unit after the byte order mark.
    size_t UnitOffset(const std::string& input);
    void MutateOnce(std::string& input);

    std::vector<std::string> m_seeds;
    std::vector<std::string> m_kept;
    std::mt19937_64 m_random;
};
