// Mutations of ZIP archives: from real archives to inputs that probe every
// check of the reader: bytes and bits, splices of two archives, and the
// fields of its records set to edge values, and the packed streams of
// Deflate64 members.
#pragma once

#include "seeded_mutator.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class ArchiveMutator : public SeededMutator {
public:
    ArchiveMutator(std::vector<std::string> seeds, uint64_t seed);

private:
    void MutateOnce(std::string& input) override;
    // A value at or past an edge for a field of `width` bytes of `input`.
    uint64_t EdgeValue(const std::string& input, size_t width);
    void SetRecordField(std::string& input);
    void SetZip64Value(std::string& input);
    void WidenToZip64(std::string& input);
    void MutateDeflate64(std::string& input);
    void ShrinkDeflate64Size(std::string& input);
};
