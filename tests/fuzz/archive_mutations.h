// Mutations of ZIP archives: from real archives to inputs that probe every
// check of the reader: bytes and bits, splices of two archives, the fields
// of its records set to edge values, local headers, extra fields, data
// descriptors and names changed so that the records disagree or agree anew,
// and the packed streams of Deflate64 members.
#pragma once

#include "seeded_mutator.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class ArchiveMutator : public SeededMutator {
public:
    ArchiveMutator(std::vector<std::string> seeds, uint64_t seed);

    // A whole Deflate64 stream (no archive around it) changed as
    // MutateDeflate64 changes one inside an archive, with a random source
    // seeded anew with `seed`.
    void MutateDeflate64Stream(std::string& stream, uint64_t seed);

private:
    void MutateOnce(std::string& input) override;
    // A value at or past an edge for a field of `width` bytes of `input`.
    uint64_t EdgeValue(const std::string& input, size_t width);
    void SetRecordField(std::string& input);
    void SetZip64Value(std::string& input);
    void WidenToZip64(std::string& input);
    // A member's local header made to disagree with its directory entry in
    // one field (name, flags, method, CRC-32, sizes).
    void MakeLocalDisagree(std::string& input);
    // A data descriptor announced or not (in both records), added after a
    // member's data in one of its layouts, or bytes after the data removed.
    void ChangeDescriptor(std::string& input);
    // A block added to a local header's extra field: well formed (Unicode
    // Path, ZIP64, time) or running past the field's end.
    void AddLocalExtraBlock(std::string& input);
    // A control character put into a member's name, in both its records.
    void PutControlCharacterInName(std::string& input);
    void MutateDeflate64(std::string& input);
    // Bits flipped in the block header, in the code lengths or anywhere, or
    // a run of bytes set to zeros or ones, in the stream of `length` bytes at
    // `data`.
    void ChangeDeflate64Stream(std::string& input, size_t data, size_t length);
    void ShrinkDeflate64Size(std::string& input);
};
