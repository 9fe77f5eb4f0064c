// Mutations of manifests: from real manifests and refused ones to inputs
// that probe every rule of the reader.
#pragma once

#include "seeded_mutator.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class ManifestMutator : public SeededMutator {
public:
    ManifestMutator(std::vector<std::string> seeds, uint64_t seed);

private:
    // A byte offset of a UTF-16 code unit after the byte order mark.
    size_t UnitOffset(const std::string& input);
    void MutateOnce(std::string& input) override;
};
